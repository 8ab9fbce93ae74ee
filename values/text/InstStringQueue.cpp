/*
 * Keeps a list of texts as a queue or a stack, chosen once by a constructor flag. In both the
 * front element is the one shown and taken; only the end at which Push inserts differs. Triggers
 * change the list and then fire first element, count and content, while pulls just read the
 * current state.
 */
#include "values/text/InstStringQueue.h"

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

namespace SeqIn = StringQueuePins::In;
namespace SeqOut = StringQueuePins::Out;

}  // namespace

CInstStringSequence::CInstStringSequence(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool stack)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_stack(stack) {}

CString CInstStringSequence::GetTypeName() { return LoadResString(m_stack ? 25472 : 24876).c_str(); }
CString CInstStringSequence::GetTypeHelp() { return LoadResString(m_stack ? 25473 : 24877).c_str(); }

void CInstStringSequence::Push(const CString& value) {
  // After pushing A, B, C the queue holds A, B, C and the stack C, B, A.
  if (m_stack)
    m_content.insert(m_content.begin(), value);
  else
    m_content.push_back(value);
}

void CInstStringSequence::LoadState(CArchive& ar, int) {
  // Loading goes through Push, so the file must list the texts in the order they were pushed.
  LoadStringList(ar, [this](CString&& text) { Push(text); });
}

void CInstStringSequence::SaveState(CArchive& ar) {
  ar << static_cast<int32_t>(m_content.size());
  if (m_stack) {
    // Writes the stack from back to front: C, B, A is stored as A, B, C, and pushing those on load
    // restores C, B, A.
    for (auto it = m_content.rbegin(); it != m_content.rend(); ++it) ar << *it;
  } else {
    for (const CString& text : m_content) ar << text;
  }
}

bool CInstStringSequence::TriggerOnLinkChange(int i) {
  CConnectorIn* in = GetInput(i);
  // Removing the last link does not trigger, so the content stays.
  return i == SeqIn::kReplace && in && in->HasLinks();
}

void CInstStringSequence::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case SeqIn::kPush: {
      const CString value = InputString(this, SeqIn::kValue, NewTriggerId());
      // If the list could not grow, no output fires.
      if (!TryGrow([&] { Push(value); })) return;
      break;
    }
    case SeqIn::kTake:
      // Taking from an empty list changes nothing, so nothing fires.
      if (m_content.empty()) return;
      m_content.erase(m_content.begin());
      break;
    case SeqIn::kClear:
      m_content.clear();
      break;
    case SeqIn::kReplace: {
      const StringArray* array = InputStringArray(this, SeqIn::kReplace, NewTriggerId());
      // The array is copied in its own order without Push, so its first element becomes the front
      // for a stack too. Without an array the old content stays.
      if (!array || !TryGrow([&] { m_content.assign(array->begin(), array->end()); })) return;
      break;
    }
    default:
      return;
  }
  RefreshTriggerId(&id);
  FireOutput(this, SeqOut::kFirst, id);
  FireOutput(this, SeqOut::kCount, id);
  FireOutput(this, SeqOut::kContent, id);
}

CString CInstStringSequence::R2L_GetString(TriggerId, int i) {
  return i == SeqOut::kFirst && !m_content.empty() ? m_content.front() : CString();
}

int32_t CInstStringSequence::R2L_GetInt(TriggerId, int i) {
  return i == SeqOut::kCount ? static_cast<int32_t>(m_content.size()) : 0;
}

StringArray* CInstStringSequence::R2L_GetStringArray(TriggerId, int i) {
  // Answers the live list, not a copy, so a holder of the pointer sees later changes.
  return i == SeqOut::kContent ? &m_content : nullptr;
}

CInstStringQueue::CInstStringQueue(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringSequence(typeId, synth, parent, x, y, false) {}

CInstStringStack::CInstStringStack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringSequence(typeId, synth, parent, x, y, true) {}
