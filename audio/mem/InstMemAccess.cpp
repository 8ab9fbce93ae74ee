/*
 * Picks, inspects, reads, writes and copies memory blocks for schematic components. Inputs are
 * pulled when a trigger or a reader's request arrives, and outputs are fired so that readers call
 * back through the R2L getters. CInstMemGetAt and CInstMemInfo answer from values stored at the
 * last trigger, while CInstMemArrayGetAt and CInstMemReadByte work out the answer on each request.
 * Blocks are passed on as pointers, so a write or copy changes the bytes every holder sees.
 */
#include "audio/mem/InstMemAccess.h"

#include <algorithm>
#include <cstring>

#include "audio/mem/MemBuffer.h"

namespace {

// A null array or an index outside it gives null, which the callers pass on as "no block".
CMemBlock* EntryAt(MemArray* array, int32_t index) {
  if (!array || index < 0 || static_cast<size_t>(index) >= array->size()) return nullptr;
  return (*array)[static_cast<size_t>(index)];
}

}  // namespace

void CInstMemGetAt::L2R_TriggerId(TriggerId, int i) {
  using namespace MemGetAtPins::In;
  // A change of index alone does not pick again; the old pick stays until the array or pick input
  // triggers.
  if (i != kArray && i != kPick) return;
  MemArray* array = MemInputArray(this, kArray, NewTriggerId());
  const int32_t index = MemInputInt(this, kIndex, NewTriggerId());
  // Stored before the outputs fire, because readers fetch it through R2L_GetMem during the
  // trigger.
  m_picked = EntryAt(array, index);
  FireMemOutput(this, MemGetAtPins::Out::kBlock, NewTriggerId());
  FireMemOutput(this, MemGetAtPins::Out::kDone, NewTriggerId());
}

CMemBlock* CInstMemGetAt::R2L_GetMem(TriggerId, int) { return m_picked; }

void CInstMemArrayGetAt::L2R_TriggerId(TriggerId id, int) { FireMemOutput(this, MemArrayGetAtPins::Out::kBlock, id); }

CMemBlock* CInstMemArrayGetAt::R2L_GetMem(TriggerId id, int) {
  using namespace MemArrayGetAtPins::In;
  MemArray* array = MemInputArray(this, kArray, id);
  return EntryAt(array, MemInputInt(this, kIndex, id));
}

void CInstMemInfo::L2R_TriggerId(TriggerId, int i) {
  if (i == MemInfoPins::In::kBlock) Read(NewTriggerId());
}

void CInstMemInfo::L2R_ReLink2(TriggerId id, int i) {
  if (i == MemInfoPins::In::kBlock) Read(id);
  CInst::L2R_ReLink2(id, i);
}

void CInstMemInfo::Read(TriggerId id) {
  CMemBlock* block = MemInputBlock(this, MemInfoPins::In::kBlock, NewTriggerId());
  if (block) {
    const auto address = static_cast<int64_t>(reinterpret_cast<intptr_t>(block->GetData()));
    // The address is split into 32-bit halves: 0x123456789 gives high 1 and low 0x23456789. A low
    // half with its top bit set reads as a negative integer.
    m_low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(address)));
    m_high = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    m_size = MemSize(block);
    m_channels = MemChannels(block);
  } else {
    // Without a block the outputs read zero instead of keeping the previous block's figures.
    m_low = m_high = m_size = m_channels = 0;
  }
  RefreshTriggerId(&id);
  using namespace MemInfoPins::Out;
  for (int o : {kAddressHigh, kAddressLow, kSize, kChannels}) FireMemOutput(this, o, id);
}

int32_t CInstMemInfo::R2L_GetInt(TriggerId, int i) {
  using namespace MemInfoPins::Out;
  switch (i) {
    case kAddressHigh: return m_high;
    case kAddressLow: return m_low;
    case kSize: return m_size;
    case kChannels: return m_channels;
    default: return 0;
  }
}

void CInstMemReadByte::L2R_TriggerId(TriggerId id, int) { FireMemOutput(this, MemReadBytePins::Out::kValue, id); }

// A byte comes back as 0 to 255; a missing block and an index outside the block have separate
// result codes.
int32_t CInstMemReadByte::R2L_GetInt(TriggerId, int i) {
  using namespace MemReadBytePins::In;
  if (i != MemReadBytePins::Out::kValue) return kNoBlock;
  const int32_t index = MemInputInt(this, kIndex, NewTriggerId());
  CMemBlock* block = MemInputBlock(this, kBlock, NewTriggerId());
  if (!block) return kNoBlock;
  // A negative index lies outside the block like one past its end.
  if (index < 0 || index >= MemSize(block)) return kOutside;
  return static_cast<const uint8_t*>(block->GetData())[index];
}

void CInstMemWriteByte::L2R_TriggerId(TriggerId, int i) {
  using namespace MemWriteBytePins::In;
  if (i != kWrite) return;
  CMemBlock* block = MemInputBlock(this, kBlock, NewTriggerId());
  const int32_t index = MemInputInt(this, kIndex, NewTriggerId());
  const int32_t value = MemInputInt(this, kValue, NewTriggerId());
  if (!block || index < 0 || index >= MemSize(block)) return;
  // Only the low eight bits are kept: 300 stores 44 and -1 stores 255.
  static_cast<uint8_t*>(block->GetData())[index] = static_cast<uint8_t>(value);
}

void CInstMemCopy::L2R_TriggerId(TriggerId id, int i) {
  using namespace MemCopyPins::In;
  if (i != kCopy) return;
  CMemBlock* target = MemInputBlock(this, kTarget, id);
  CMemBlock* source = MemInputBlock(this, kSource, id);
  int32_t offset = MemInputInt(this, kOffset, id);
  if (!target || !source || MemSize(source) < 1) return;
  if (offset < 0) offset = 0;
  if (offset >= MemSize(target)) return;
  // The copy is cut at the target's end: 5 source bytes at offset 8 of a 10-byte target copy 2. A
  // negative offset has become 0 by now, without skipping any source bytes.
  const int32_t count = std::min(MemSize(target) - offset, MemSize(source));
  // memmove: the source may be a block over the same buffer.
  std::memmove(static_cast<uint8_t*>(target->GetData()) + offset, source->GetData(), static_cast<size_t>(count));
}
