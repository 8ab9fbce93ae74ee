/*
 * Two components that own a raw buffer and, as a separate object, the block describing it; the two
 * are replaced and freed as a pair. A trigger prepares the new pair, stores it, fires the block
 * output and then releases the old one, so receivers can let go of their pointers first. The first
 * component also saves and reloads its bytes; the second holds a copied byte range that does not
 * depend on the source staying alive.
 */
#include "audio/mem/InstMemCreate.h"

#include <cstring>
#include <new>

#include "audio/mem/MemBuffer.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// A block over the buffer; null (and the buffer freed) when it cannot be made.
CMemBlock* NewBlock(void* buffer, size_t bytes, int32_t channels) {
  // Takes over the buffer: after a null result it is already freed, and the caller must forget its
  // pointer.
  CMemBlock* block = new (std::nothrow) CMemBlock(buffer, bytes, channels);
  if (!block) FreeMemBuffer(buffer);
  return block;
}

}  // namespace

CInstMemCreate::CInstMemCreate(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstMemValueBase(typeId, synth, parent, x, y) {
  // A block loaded with the schematic is announced once loading is done.
  QueueForRelink();
}

CInstMemCreate::~CInstMemCreate() {
  delete m_block;
  FreeMemBuffer(m_buffer);
}

void CInstMemCreate::Replace(CMemBlock* block, void* buffer, TriggerId id) {
  CMemBlock* oldBlock = m_block;
  void* oldBuffer = m_buffer;
  m_block = block;
  m_buffer = buffer;
  RefreshTriggerId(&id);
  FireMemOutput(this, MemCreatePins::Out::kBlock, id);
  // A mono/stereo switch passes the current buffer with a new block, so these comparisons keep the
  // live buffer from being freed.
  if (oldBlock != block) delete oldBlock;
  if (oldBuffer != buffer) FreeMemBuffer(oldBuffer);
}

void CInstMemCreate::L2R_TriggerId(TriggerId id, int i) {
  using namespace MemCreatePins::In;
  if (i == kCreate) {
    // A size of 0 or less acts like a clear: the old pair is released and the output fires with no
    // block.
    const int32_t size = MemInputInt(this, kSize, NewTriggerId());
    CMemBlock* block = nullptr;
    void* buffer = nullptr;
    if (size > 0) {
      const bool stereo = MemInputBoolean(this, kStereo, id);
      // A size that cannot be allocated leaves the component without a block.
      buffer = AllocateMemBuffer(static_cast<size_t>(size));
      if (buffer) block = NewBlock(buffer, static_cast<size_t>(size), stereo ? 2 : 1);
      if (!block) buffer = nullptr;
    }
    Replace(block, buffer, id);
  } else if (i == kClear) {
    Replace(nullptr, nullptr, id);
  } else if (i == kStereo && m_block) {
    const bool stereo = MemInputBoolean(this, kStereo, id);
    // The bytes stay as they are and just get a new label: 800 bytes of floats count as 200 mono
    // samples or 100 stereo frames.
    CMemBlock* block = new (std::nothrow) CMemBlock(m_buffer, m_block->GetSize(), stereo ? 2 : 1);
    if (!block) return;
    Replace(block, m_buffer, id);
  }
}

CMemBlock* CInstMemCreate::R2L_GetMem(TriggerId, int) { return m_block; }

void CInstMemCreate::RefreshLinks() {
  CInst::RefreshLinks();
  FireMemOutput(this, MemCreatePins::Out::kBlock, NewTriggerId());
}

void CInstMemCreate::SaveState(CArchive& ar) {
  CInst::SaveState(ar);
  const int32_t size = m_block ? MemSize(m_block) : 0;
  ar << size;
  if (size <= 0) return;
  ar << static_cast<int32_t>(m_block->GetKind());
  ar.Write(m_block->GetData(), static_cast<unsigned>(size));
}

// A stored size of 0 or less ends the record and leaves the present block alone. Versions before
// 106 hold no channel count and load as mono.
void CInstMemCreate::LoadState(CArchive& ar, int version) {
  CInst::LoadState(ar, version);
  int32_t size = 0;
  ar >> size;
  if (size <= 0) return;
  int32_t channels = 1;
  if (version >= 106) ar >> channels;
  // The size is checked against the bytes left before anything is allocated.
  ar.CheckAvailable(static_cast<uint64_t>(size));
  void* buffer = AllocateMemBuffer(static_cast<size_t>(size));
  if (!buffer) ThrowFileCorrupted();
  if (ar.Read(buffer, static_cast<unsigned>(size)) != static_cast<unsigned>(size)) {
    // Not yet a member, so the destructor would not free it once the throw leaves this method.
    FreeMemBuffer(buffer);
    ThrowFileCorrupted();
  }
  CMemBlock* block = NewBlock(buffer, static_cast<size_t>(size), channels);
  if (!block) return;
  delete m_block;
  FreeMemBuffer(m_buffer);
  m_block = block;
  m_buffer = buffer;
}

CInstMemSection::~CInstMemSection() {
  delete m_block;
  FreeMemBuffer(m_buffer);
}

void CInstMemSection::L2R_TriggerId(TriggerId id, int i) {
  using namespace MemSectionPins::In;
  if (i != kCut) return;
  CMemBlock* source = MemInputBlock(this, kBlock, id);
  int32_t offset = MemInputInt(this, kOffset, id);
  int32_t length = MemInputInt(this, kLength, id);
  CMemBlock* block = nullptr;
  void* buffer = nullptr;
  if (source) {
    const int32_t size = MemSize(source);
    // Offset and length count bytes; for stereo floats, a multiple of 8 starts at a left sample.
    if (offset < 0) offset = 0;
    if (offset < size) {
      // No length means up to the end: size 100, offset 30 and length 0 give 100, then 70.
      // Comparing with size - offset avoids an overflow of offset + length.
      if (length <= 0) length = size;
      if (length > size - offset) length = size - offset;
      if (length >= 1) {
        buffer = AllocateMemBuffer(static_cast<size_t>(length));
        if (buffer) {
          std::memcpy(buffer, static_cast<const uint8_t*>(source->GetData()) + offset, static_cast<size_t>(length));
          block = NewBlock(buffer, static_cast<size_t>(length), source->GetKind());
        }
        if (!block) buffer = nullptr;
      }
    }
  }
  CMemBlock* oldBlock = m_block;
  void* oldBuffer = m_buffer;
  m_block = block;
  m_buffer = buffer;
  RefreshTriggerId(&id);
  FireMemOutput(this, MemSectionPins::Out::kBlock, id);
  if (oldBlock != block) delete oldBlock;
  if (oldBuffer != buffer) FreeMemBuffer(oldBuffer);
}

CMemBlock* CInstMemSection::R2L_GetMem(TriggerId, int) { return m_block; }
