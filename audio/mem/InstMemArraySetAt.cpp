/*
 * Holds a resizable list of waves whose entries are private float copies in one shared channel
 * mode. An entry is spread over three parallel vectors (block, raw buffer, frame count), so index
 * k must mean the same wave in each. Triggers set, clear, resize or convert entries; the new state
 * goes into the members, the outputs fire, and the replaced memory is freed last, because
 * receivers may hold the old pointers until then. The mode and the entries are saved with the
 * schematic.
 */
#include "audio/mem/InstMemArraySetAt.h"

#include <cstring>
#include <new>

#include "audio/mem/MemBuffer.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// A new entry of h floats filled by fill(float*); false (nothing made) when memory runs out.
template <typename Fill>
bool MakeEntry(size_t h, int32_t channels, Fill&& fill, CMemBlock** block, void** buffer) {
  // Keeps the byte size h * 4 within int32_t, the type block sizes are cast to below: at most
  // 536870911 floats pass.
  if (h > static_cast<size_t>(INT32_MAX) / 4) return false;
  void* data = AllocateMemBuffer(h * 4);
  if (!data) return false;
  fill(static_cast<float*>(data));
  CMemBlock* made = new (std::nothrow) CMemBlock(data, h * 4, channels);
  if (!made) {
    FreeMemBuffer(data);
    return false;
  }
  *block = made;
  *buffer = data;
  return true;
}

// The floats of a block converted into a channel mode: stereo to mono averages the pairs, mono
// to stereo writes each sample to both sides; anything else is copied as it is.
bool ConvertedEntry(const CMemBlock* source, int32_t mode, CMemBlock** block, void** buffer) {
  // A source kind other than 1 or 2 is not converted: its floats are copied and labelled with the
  // requested mode.
  const auto* in = static_cast<const float*>(source->GetData());
  const size_t size = source->GetSize();
  if (source->GetKind() == 2 && mode == 1) {
    const size_t h = size / 8;
    return MakeEntry(h, mode, [&](float* out) { for (size_t j = 0; j < h; ++j) out[j] = (in[2 * j] + in[2 * j + 1]) * 0.5f; },
                     block, buffer);
  }
  if (source->GetKind() == 1 && mode == 2) {
    // 12 bytes of mono are 3 samples and give h = 6; j / 2 then runs 0, 0, 1, 1, 2, 2.
    const size_t h = (size / 4) * 2;
    return MakeEntry(h, mode, [&](float* out) { for (size_t j = 0; j < h; ++j) out[j] = in[j / 2]; }, block, buffer);
  }
  const size_t h = size / 4;
  return MakeEntry(h, mode, [&](float* out) { if (h) std::memcpy(out, in, h * 4); }, block, buffer);
}

}  // namespace

CInstMemArraySetAt::CInstMemArraySetAt(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstMemValueBase(typeId, synth, parent, x, y) {
  QueueForRelink();
}

CInstMemArraySetAt::~CInstMemArraySetAt() { ClearEntries(m_blocks, m_buffers); }

// Works on the lists it is given, so it serves the members, the removed tail of a resize and
// half-built lists after a failure.
void CInstMemArraySetAt::ClearEntries(MemArray& blocks, std::vector<void*>& buffers) {
  for (CMemBlock* block : blocks) delete block;
  for (void* buffer : buffers) FreeMemBuffer(buffer);
  blocks.clear();
  buffers.clear();
}

void CInstMemArraySetAt::L2R_TriggerId(TriggerId id, int i) {
  using namespace MemArraySetAtPins::In;
  switch (i) {
    case kResize: Resize(id); break;
    case kClear: ClearEntry(id); break;
    case kSet: SetEntry(id); break;
    case kMono: SwitchMono(id); break;
    default: break;
  }
}

// The copy is finished before the old entry is touched, so a source that is this array's own entry
// k still works. A missing block, an index outside the array or a failed allocation changes
// nothing and fires nothing.
void CInstMemArraySetAt::SetEntry(TriggerId id) {
  using namespace MemArraySetAtPins;
  CMemBlock* source = MemInputBlock(this, In::kBlock, NewTriggerId());
  const int32_t index = MemInputInt(this, In::kIndex, id);
  if (!source || index < 0 || static_cast<size_t>(index) >= m_blocks.size()) return;
  CMemBlock* block = nullptr;
  void* buffer = nullptr;
  if (!ConvertedEntry(source, m_channels, &block, &buffer)) return;
  const auto k = static_cast<size_t>(index);
  m_frames[k] = static_cast<int32_t>(block->GetSize() / 4) / m_channels;
  CMemBlock* oldBlock = m_blocks[k];
  void* oldBuffer = m_buffers[k];
  m_blocks[k] = block;
  m_buffers[k] = buffer;
  RefreshTriggerId(&id);
  FireMemOutput(this, Out::kArray, id);
  FireMemOutput(this, Out::kFrames, id);
  delete oldBlock;
  FreeMemBuffer(oldBuffer);
}

void CInstMemArraySetAt::Resize(TriggerId id) {
  using namespace MemArraySetAtPins;
  int32_t n = MemInputInt(this, In::kCount, id);
  if (n < 0) n = 0;  // a negative count empties the array
  const auto count = static_cast<size_t>(n);
  if (count == m_blocks.size()) return;
  if (count > m_blocks.size()) {
    try {
      m_blocks.resize(count, nullptr);
      m_buffers.resize(count, nullptr);
      m_frames.resize(count, 0);
    } catch (const std::bad_alloc&) {
      // m_frames grows last, so after a failed allocation it still has the old length and tells
      // the other two lists what to shrink back to.
      m_blocks.resize(m_frames.size());
      m_buffers.resize(m_frames.size());
      return;
    }
    FireMemOutput(this, Out::kArray, NewTriggerId());
    RefreshTriggerId(&id);
    FireMemOutput(this, Out::kFrames, id);
    return;
  }
  // The cut-off pointers are kept aside so their memory outlives the firing below: going from 5
  // entries to 3 saves entries 3 and 4 here and frees them at the end.
  MemArray removedBlocks(m_blocks.begin() + n, m_blocks.end());
  std::vector<void*> removedBuffers(m_buffers.begin() + n, m_buffers.end());
  m_blocks.resize(count);
  m_buffers.resize(count);
  FireMemOutput(this, Out::kArray, NewTriggerId());
  m_frames.resize(count);
  RefreshTriggerId(&id);
  FireMemOutput(this, Out::kFrames, id);
  ClearEntries(removedBlocks, removedBuffers);
}

void CInstMemArraySetAt::ClearEntry(TriggerId id) {
  using namespace MemArraySetAtPins;
  const int32_t index = MemInputInt(this, In::kIndex, id);
  if (index < 0 || static_cast<size_t>(index) >= m_blocks.size()) return;
  const auto k = static_cast<size_t>(index);
  CMemBlock* block = m_blocks[k];
  void* buffer = m_buffers[k];
  m_blocks[k] = nullptr;
  m_buffers[k] = nullptr;
  FireMemOutput(this, Out::kArray, NewTriggerId());
  m_frames[k] = 0;
  RefreshTriggerId(&id);
  FireMemOutput(this, Out::kFrames, id);
  delete block;
  FreeMemBuffer(buffer);
}

// Converts the whole array into new lists and switches over once every entry has succeeded, so a
// failure leaves entries and mode as they were. The frame counts stay: 80 bytes of stereo and the
// resulting 40 bytes of mono are both 10 frames. Mixing to mono loses the sides, so switching back
// gives two equal channels.
void CInstMemArraySetAt::SwitchMono(TriggerId id) {
  using namespace MemArraySetAtPins;
  const bool mono = MemInputBoolean(this, In::kMono, id);
  const int32_t mode = mono ? 1 : 2;
  if (mode == m_channels) return;
  MemArray blocks(m_blocks.size(), nullptr);
  std::vector<void*> buffers(m_buffers.size(), nullptr);
  for (size_t k = 0; k < m_blocks.size(); ++k) {
    if (!m_blocks[k]) continue;
    // The stored entries carry the old mode, so the conversion reads them as such.
    if (!ConvertedEntry(m_blocks[k], mode, &blocks[k], &buffers[k])) {
      ClearEntries(blocks, buffers);
      return;
    }
  }
  m_blocks.swap(blocks);
  m_buffers.swap(buffers);
  m_channels = mode;
  RefreshTriggerId(&id);
  FireMemOutput(this, Out::kArray, id);
  FireMemOutput(this, Out::kChannels, id);
  ClearEntries(blocks, buffers);
}

void CInstMemArraySetAt::RefreshLinks() {
  CInst::RefreshLinks();
  FireMemOutput(this, MemArraySetAtPins::Out::kArray, NewTriggerId());
}

// Hands out the live vector. Its address survives a resize or a swap, but the block pointers
// inside may change, so receivers have to read them again.
MemArray* CInstMemArraySetAt::R2L_GetMemArray(TriggerId, int) { return &m_blocks; }

IntArray* CInstMemArraySetAt::R2L_GetIntArray(TriggerId, int i) {
  return i == MemArraySetAtPins::Out::kFrames ? &m_frames : nullptr;
}

int32_t CInstMemArraySetAt::R2L_GetInt(TriggerId, int i) {
  return i == MemArraySetAtPins::Out::kChannels ? m_channels : 0;
}

CString CInstMemArraySetAt::R2L_GetString(TriggerId, int) {
  if (m_blocks.empty()) return CString("Empty wave array");
  CString text;
  text.Format("%d Waves\r\n", static_cast<int>(m_blocks.size()));
  text += "index\tbytes\tsamples\tchannels\r\n";
  for (size_t k = 0; k < m_blocks.size(); ++k) {
    text.AppendFormat("%d\t\t", static_cast<int>(k));
    if (const CMemBlock* b = m_blocks[k]) {
      const int channels = b->GetKind();
      const int size = static_cast<int>(b->GetSize());
      text.AppendFormat("%d\t%d\t%d", size, channels ? size / (channels * 4) : 0, channels);
    } else {
      text += "<empty>";
    }
    text += "\r\n";
  }
  return text;
}

// LoadState reads this order back, so both must change together. An entry without floats is
// written as 0 and comes back as an empty slot.
void CInstMemArraySetAt::SaveState(CArchive& ar) {
  CInst::SaveState(ar);
  ar << m_channels;
  ar << static_cast<int32_t>(m_blocks.size());
  for (size_t k = 0; k < m_blocks.size(); ++k) {
    const int32_t n = m_blocks[k] ? static_cast<int32_t>(m_blocks[k]->GetSize() / 4) : 0;
    ar << n;
    if (n > 0) ar.Write(m_blocks[k]->GetData(), static_cast<unsigned>(n) * 4);
    ar << m_frames[k];
  }
}

// Reads into local lists and swaps them in at the end, so a corrupt archive throws with the
// present entries intact. Nothing is fired here; the relink queued in the constructor announces
// the array.
void CInstMemArraySetAt::LoadState(CArchive& ar, int version) {
  CInst::LoadState(ar, version);
  int32_t mode = m_channels;
  if (version >= 85) ar >> mode;
  int32_t count = 0;
  ar >> count;
  // Every entry holds at least its float count: a count beyond the bytes left is corrupt.
  if (count < 0) ThrowFileCorrupted();
  ar.CheckAvailable(static_cast<uint64_t>(count), 4);
  MemArray blocks;
  std::vector<void*> buffers;
  IntArray frames;
  try {
    for (int32_t k = 0; k < count; ++k) {
      int32_t n = 0;
      ar >> n;
      CMemBlock* block = nullptr;
      void* buffer = nullptr;
      if (n > 0) {
        ar.CheckAvailable(static_cast<uint64_t>(n), 4);
        if (static_cast<uint64_t>(n) * 4 > static_cast<uint64_t>(INT32_MAX)) ThrowFileCorrupted();
        buffer = AllocateMemBuffer(static_cast<size_t>(n) * 4);
        if (!buffer) ThrowFileCorrupted();
        // The buffer enters the list before it is filled, so the catch below frees it if the read
        // or the new block throws.
        buffers.push_back(buffer);
        blocks.push_back(nullptr);
        if (ar.Read(buffer, static_cast<unsigned>(n) * 4) != static_cast<unsigned>(n) * 4) ThrowFileCorrupted();
        block = new CMemBlock(buffer, static_cast<size_t>(n) * 4, mode);
        blocks.back() = block;
      } else {
        buffers.push_back(nullptr);
        blocks.push_back(nullptr);
      }
      int32_t entryFrames = 0;
      // Older archives store no frame count; it is derived, 20 floats in stereo giving 10 frames,
      // or 0 for a mode that is not positive.
      if (version >= 88) ar >> entryFrames;
      else entryFrames = mode > 0 ? (n > 0 ? n : 0) / mode : 0;
      frames.push_back(entryFrames);
    }
  } catch (...) {
    ClearEntries(blocks, buffers);
    throw;
  }
  ClearEntries(m_blocks, m_buffers);
  m_blocks.swap(blocks);
  m_buffers.swap(buffers);
  m_frames.swap(frames);
  m_channels = mode;
}
