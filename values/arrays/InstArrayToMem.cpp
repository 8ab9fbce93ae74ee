#include "values/arrays/InstArrayToMem.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

constexpr size_t kMemAlignment = 16;

// Bytes of a buffer for count elements of elementSize bytes, rounded up to the alignment; false
// when the size does not fit a size_t.
bool MemBufferSize(size_t count, size_t elementSize, size_t* bytes, size_t* rounded) {
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  if (count > kMax / elementSize) return false;
  *bytes = count * elementSize;
  if (*bytes > kMax - (kMemAlignment - 1)) return false;
  *rounded = (*bytes + kMemAlignment - 1) & ~(kMemAlignment - 1);
  return true;
}

}  // namespace

template <typename Source, typename Stored>
TInstArrayToMem<Source, Stored>::TInstArrayToMem(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

template <typename Source, typename Stored>
TInstArrayToMem<Source, Stored>::~TInstArrayToMem() {
  delete m_block;
  std::free(m_data);
}

template <typename Source, typename Stored>
void TInstArrayToMem<Source, Stored>::RefreshLinks() {
  CInst::RefreshLinks();
  L2R_TriggerId(NewTriggerId(), ArrayToMemPins::In::kArray);
}

template <typename Source, typename Stored>
void TInstArrayToMem<Source, Stored>::L2R_TriggerId(TriggerId id, int) {
  Rebuild(id);
}

template <typename Source, typename Stored>
void TInstArrayToMem<Source, Stored>::Rebuild(TriggerId id) {
  const std::vector<Source>* array = ListInput<Source>::Array(this, ArrayToMemPins::In::kArray, id);
  void* data = nullptr;
  CMemBlock* block = nullptr;
  if (array && !array->empty()) {
    size_t bytes = 0;
    size_t rounded = 0;
    // A size past memory drops the rebuild: the old block stays and nothing fires.
    if (!MemBufferSize(array->size(), sizeof(Stored), &bytes, &rounded)) return;
    data = std::aligned_alloc(kMemAlignment, rounded);
    if (!data) return;
    std::memset(data, 0, rounded);
    auto* out = static_cast<Stored*>(data);
    for (size_t k = 0; k < array->size(); ++k) out[k] = static_cast<Stored>((*array)[k]);
    if (!TryGrow([&] { block = new CMemBlock(data, bytes, 0); })) {
      std::free(data);
      return;
    }
    block->SetKind(1);
  }
  void* oldData = m_data;
  CMemBlock* oldBlock = m_block;
  m_data = data;
  m_block = block;
  RefreshTriggerId(&id);
  FireOutput(this, ArrayToMemPins::Out::kBlock, id);
  // Only now that the receivers have the new block is the old one released and its buffer freed.
  delete oldBlock;
  std::free(oldData);
}

template <typename Source, typename Stored>
CMemBlock* TInstArrayToMem<Source, Stored>::R2L_GetMem(TriggerId, int) {
  return m_block;
}

template class TInstArrayToMem<float, float>;
template class TInstArrayToMem<int32_t, float>;
template class TInstArrayToMem<int32_t, int32_t>;

