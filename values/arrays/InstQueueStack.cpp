/*
 * Implements queues and stacks over two containers that must always hold the same elements: a
 * deque that pushes and pops work on, and a vector in output order that serves the head and
 * content outputs. Each change updates both and then fires all outputs; a pop on an empty list, a
 * missing content array or a failed allocation fires nothing. Loading an array goes the other way,
 * filling the vector first and rebuilding the deque from it.
 */
#include "values/arrays/InstQueueStack.h"

#include <algorithm>

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace QueueIn = QueueStackPins::In;
namespace QueueOut = QueueStackPins::Out;

// The first file version whose float stack holds a record.
constexpr int kFloatStackRecordVersion = 110;

}  // namespace

template <typename T, bool kStack>
TInstQueueStack<T, kStack>::TInstQueueStack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

template <typename T, bool kStack>
bool TInstQueueStack<T, kStack>::TriggerOnLinkChange(int i) {
  return i == QueueIn::kContent && CInst::TriggerOnLinkChange(i);
}

// The record holds the elements front to back: a queue's front first, a stack's bottom first.
template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::LoadState(CArchive& ar, int) {
  // The record is read into a separate list because its elements are added to both containers, in
  // opposite orders for a stack. A stored 1, 2, 3 gives a stack the content 3, 2, 1, with 3 as its
  // head.
  List stored;
  LoadList(ar, stored);
  m_elements.insert(m_elements.end(), stored.begin(), stored.end());
  // The content list runs from the top of a stack (the last value read) down.
  if (kStack) {
    m_content.insert(m_content.begin(), stored.rbegin(), stored.rend());
  } else {
    m_content.insert(m_content.end(), stored.begin(), stored.end());
  }
}

template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::SaveState(CArchive& ar) {
  // Only the sequence is saved, as LoadState derives the content list from it.
  SaveList(ar, m_elements);
}

template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case QueueIn::kPush: Push(id); break;
    case QueueIn::kPop: Pop(id); break;
    case QueueIn::kClear: Clear(id); break;
    case QueueIn::kContent: LoadContent(id); break;
    default: break;
  }
}

template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::FireAll(TriggerId id) {
  // All three outputs share one refreshed id. Callers finish updating both containers first, since
  // a fired output may be pulled at once.
  RefreshTriggerId(&id);
  FireOutput(this, QueueOut::kHead, id);
  FireOutput(this, QueueOut::kCount, id);
  FireOutput(this, QueueOut::kContent, id);
}

template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::Push(TriggerId id) {
  const T value = ListInput<T>::Value(this, QueueIn::kValue, PushReadId(id));
  // The content list is made room for first, so that the sequence never grows alone.
  const bool grown = TryGrow([&] {
    // If either step runs out of memory, no element has been added to either container. Once both
    // succeed, the insertion below fits the reserved capacity and needs no allocation.
    m_content.reserve(m_content.size() + 1);
    m_elements.push_back(value);
  });
  if (!grown) return;
  if (kStack) {
    m_content.insert(m_content.begin(), value);
  } else {
    m_content.push_back(value);
  }
  FireAll(id);
}

template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::Pop(TriggerId id) {
  if (m_elements.empty()) return;
  if (kStack) {
    m_elements.pop_back();
  } else {
    m_elements.pop_front();
  }
  // The head sits at the front of the content list for both kinds, so one erase matches either
  // pop. It shifts the remaining elements, so its cost grows with the count.
  m_content.erase(m_content.begin());
  FireAll(id);
}

template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::Clear(TriggerId id) {
  m_elements.clear();
  m_content.clear();
  // Fires even when there was nothing to clear.
  FireAll(id);
}

template <typename T, bool kStack>
bool TInstQueueStack<T, kStack>::RebuildElements() {
  // Content 3, 2, 1 becomes the sequence 1, 2, 3 for a stack, whose back is the top, and stays 3,
  // 2, 1 for a queue.
  const bool built = TryGrow([&] {
    if (kStack) {
      // The array's first element becomes the top, as in the content list.
      m_elements.assign(m_content.rbegin(), m_content.rend());
    } else {
      m_elements.assign(m_content.begin(), m_content.end());
    }
  });
  if (!built) {
    m_elements.clear();
    m_content.clear();
  }
  return built;
}

template <typename T, bool kStack>
void TInstQueueStack<T, kStack>::LoadContent(TriggerId id) {
  const List* array = ListInput<T>::Array(this, QueueIn::kContent, NewTriggerId());
  if (!array) return;
  // The input can deliver this component's own content list, which then needs no copy. Otherwise
  // the copy is completed before the swap, so a failure there keeps the old elements.
  if (array != &m_content) {
    List copy;
    if (!TryGrow([&] { copy = *array; })) return;
    m_content.swap(copy);
  }
  if (!RebuildElements()) return;
  FireAll(id);
}

template <typename T, bool kStack>
float TInstQueueStack<T, kStack>::R2L_GetFloat(TriggerId, int i) {
  // The head is served only through the getter matching the element type; an int list answers 0
  // here.
  if constexpr (std::is_same_v<T, float>) return i == QueueOut::kHead ? GetHead() : 0.0f;
  else return (void)i, 0.0f;
}

template <typename T, bool kStack>
int32_t TInstQueueStack<T, kStack>::R2L_GetInt(TriggerId, int i) {
  if (i == QueueOut::kCount) return static_cast<int32_t>(m_elements.size());
  if constexpr (std::is_same_v<T, int32_t>) {
    if (i == QueueOut::kHead) return GetHead();
  }
  return 0;
}

template <typename T, bool kStack>
FloatArray* TInstQueueStack<T, kStack>::R2L_GetFloatArray(TriggerId, int i) {
  return i == QueueOut::kContent ? AsFloatArray(&m_content) : nullptr;
}

template <typename T, bool kStack>
IntArray* TInstQueueStack<T, kStack>::R2L_GetIntArray(TriggerId, int i) {
  return i == QueueOut::kContent ? AsIntArray(&m_content) : nullptr;
}

// The member templates are defined in this source file, so each combination used elsewhere has to
// be instantiated here.
template class TInstQueueStack<float, false>;
template class TInstQueueStack<int32_t, false>;
template class TInstQueueStack<float, true>;
template class TInstQueueStack<int32_t, true>;

void CInstFloatStack::LoadState(CArchive& ar, int version) {
  // Returns without reading, so the archive position stays put: version 109 skips, version 110
  // reads.
  if (version < kFloatStackRecordVersion) return;
  TInstQueueStack::LoadState(ar, version);
}
