/*
 * Holds a resizable set of wave samples, all in one channel mode, mono or stereo. Block, sample
 * buffer, rate and length of an entry lie at the same index in four arrays, which must keep equal
 * sizes. Trigger inputs resize, load, clear or convert the entries; each action puts the new state
 * in place, fires the outputs, and only then frees what it replaced. Conversion and loading from
 * an archive build a complete new set aside, so a failure leaves the present one as it was.
 */
#include "audio/wavefile/InstWaveFileArray.h"

#include <algorithm>

#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/WaveFilePrimitives.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {
namespace WAIn = WaveFileArrayPins::In;
namespace WAOut = WaveFileArrayPins::Out;

// File versions from which the record holds the channel mode, and the rates and lengths.
constexpr int kWaveArrayModeVersion = 85;
constexpr int kWaveArrayRatesVersion = 88;

// The float count of a held block.
int32_t WaveArrayFloats(const CMemBlock* block) {
  return block ? static_cast<int32_t>(block->GetSize() / sizeof(float)) : 0;
}

// Samples of frames frames of c channels made into m channels (m is 1 or 2): mono is the sum of a
// frame's samples times 1/c; stereo keeps the first two channels, or doubles a mono sample.
float* WaveArrayConvert(const float* in, uint32_t frames, uint32_t c, uint32_t m) {
  // The result is a new buffer that the caller must free; the input buffer stays the caller's too.
  auto* out = static_cast<float*>(AllocateMemBuffer(static_cast<size_t>(frames) * m * sizeof(float)));
  if (!out) return nullptr;
  // For example, a frame of four channels 0.4, 0.2, 0.2 and 0 sums to 0.8 and gives 0.2 in mono,
  // so the mix does not grow with the channel count.
  const float scale = 1.0f / static_cast<float>(c);
  for (uint32_t f = 0; f < frames; ++f) {
    const float* frame = in + static_cast<size_t>(f) * c;
    float* target = out + static_cast<size_t>(f) * m;
    if (m == 1) {
      float sum = 0.0f;
      for (uint32_t k = 0; k < c; ++k) sum += frame[k];
      target[0] = sum * scale;
    } else {
      target[0] = frame[0];
      // With one channel, frame[1] would be the next frame's sample, and in the last frame it
      // would lie past the end.
      target[1] = c == 1 ? frame[0] : frame[1];
    }
  }
  return out;
}

}  // namespace

CInstWaveFileArray::CInstWaveFileArray(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                       uint16_t y)
    : CInst(typeId, synth, parent, x, y) {
  QueueForRelink();
}

CInstWaveFileArray::~CInstWaveFileArray() { FreeAll(m_blocks, m_buffers); }

void CInstWaveFileArray::FreeAll(MemArray& blocks, std::vector<float*>& buffers) {
  // A block and its samples are separate allocations, so both lists have to be freed.
  for (CMemBlock* block : blocks) delete block;
  for (float* buffer : buffers) FreeMemBuffer(buffer);
  blocks.clear();
  buffers.clear();
}

void CInstWaveFileArray::FireOutputs(std::initializer_list<int> outputs, TriggerId id) {
  for (int o : outputs) FireMemOutput(this, o, id);
}

void CInstWaveFileArray::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case WAIn::kResize: Resize(id); break;
    case WAIn::kClearEntry: ClearEntry(id); break;
    case WAIn::kLoad: LoadEntry(id); break;
    case WAIn::kMono: SwitchMode(id); break;
    case WAIn::kClearAll: ClearAll(id); break;
    default: break;
  }
}

void CInstWaveFileArray::Resize(TriggerId id) {
  // A negative size empties the array.
  const size_t size = static_cast<size_t>(std::max(MemInputInt(this, WAIn::kSize, id), 0));
  const size_t count = m_blocks.size();
  // An unchanged size fires nothing.
  if (size == count) return;
  MemArray removedBlocks;
  std::vector<float*> removedBuffers;
  if (size < count) {
    // The pointers of the cut-off tail are saved before resize drops them: going from 5 entries to
    // 3 keeps entries 3 and 4 here until the end.
    removedBlocks.assign(m_blocks.begin() + static_cast<long>(size), m_blocks.end());
    removedBuffers.assign(m_buffers.begin() + static_cast<long>(size), m_buffers.end());
  }
  m_blocks.resize(size, nullptr);
  m_buffers.resize(size, nullptr);
  m_sampleRates.resize(size, 0);
  m_lengths.resize(size, 0);
  // The blocks go out under a new id, so that a receiver comparing ids does not take this for a
  // trigger it has already handled.
  FireMemOutput(this, WAOut::kBlocks, NewTriggerId());
  FireOutputs({WAOut::kSampleRates, WAOut::kLengths}, id);
  // Until the outputs have fired, receivers may still hold the removed blocks, so freeing comes
  // last.
  FreeAll(removedBlocks, removedBuffers);
}

void CInstWaveFileArray::ClearEntry(TriggerId id) {
  const int32_t index = MemInputInt(this, WAIn::kIndex, id);
  // The sign is tested before the cast to size_t; an index equal to the size is refused as well.
  if (index < 0 || static_cast<size_t>(index) >= m_blocks.size()) return;
  CMemBlock* oldBlock = m_blocks[index];
  float* oldBuffer = m_buffers[index];
  m_blocks[index] = nullptr;
  m_buffers[index] = nullptr;
  m_sampleRates[index] = 0;
  m_lengths[index] = 0;
  FireMemOutput(this, WAOut::kBlocks, NewTriggerId());
  FireOutputs({WAOut::kSampleRates, WAOut::kLengths}, id);
  delete oldBlock;
  FreeMemBuffer(oldBuffer);
}

void CInstWaveFileArray::LoadEntry(TriggerId id) {
  const int32_t index = MemInputInt(this, WAIn::kIndex, id);
  if (index < 0 || static_cast<size_t>(index) >= m_blocks.size()) return;
  CConnectorIn* pathIn = GetInput(WAIn::kPath);
  const CString name = pathIn ? pathIn->GetString(id) : CString();
  WaveFileSamples read;
  // A file that cannot be read leaves the entry with its old samples.
  if (ReadWaveFileSamples(ResolveWaveFilePath(this, name), &read) != WaveReadResult::kRead) return;
  float* buffer = read.samples;
  uint32_t count = read.count;
  const uint32_t c = static_cast<uint32_t>(read.channels);
  const uint32_t m = static_cast<uint32_t>(m_channelMode);
  if (c != m) {
    // Whole frames only: 1001 samples in two channels make 500 frames, and the odd sample is
    // dropped.
    const uint32_t frames = count / c;
    float* converted = WaveArrayConvert(buffer, frames, c, m);
    FreeMemBuffer(buffer);
    if (!converted) return;
    buffer = converted;
    count = frames * m;
  }
  CMemBlock* block = NewWaveBlock(buffer, count, m_channelMode);
  // Without a block the new buffer has no owner, so it is freed here and the entry stays as it
  // was.
  if (!block) {
    FreeMemBuffer(buffer);
    return;
  }
  CMemBlock* oldBlock = m_blocks[index];
  float* oldBuffer = m_buffers[index];
  m_blocks[index] = block;
  m_buffers[index] = buffer;
  m_sampleRates[index] = read.rate;
  // Lengths count frames, not samples: 1000 samples in stereo give 500.
  m_lengths[index] = static_cast<int32_t>(count / m);
  FireOutputs({WAOut::kBlocks, WAOut::kSampleRates, WAOut::kLengths}, id);
  delete oldBlock;
  FreeMemBuffer(oldBuffer);
}

void CInstWaveFileArray::SwitchMode(TriggerId id) {
  const bool mono = MemInputBoolean(this, WAIn::kMono, id);
  int32_t mode;
  // Only a real change of mode goes on; asking for the present mode does no work and fires
  // nothing.
  if (mono && m_channelMode == 2) {
    mode = 1;
  } else if (!mono && m_channelMode == 1) {
    mode = 2;
  } else {
    return;
  }
  // Old and new samples exist side by side until the swap, so the conversion needs memory for
  // both.
  MemArray blocks(m_blocks.size(), nullptr);
  std::vector<float*> buffers(m_buffers.size(), nullptr);
  for (size_t k = 0; k < m_blocks.size(); ++k) {
    if (!m_blocks[k]) continue;
    // m_channelMode is still the old mode here: 8 floats held in stereo are 4 frames, which need 4
    // floats in mono.
    const uint32_t frames = static_cast<uint32_t>(WaveArrayFloats(m_blocks[k]) / m_channelMode);
    float* buffer = static_cast<float*>(AllocateMemBuffer(static_cast<size_t>(frames) * mode * sizeof(float)));
    CMemBlock* block = buffer ? NewWaveBlock(buffer, static_cast<size_t>(frames) * mode, mode) : nullptr;
    if (!block) {
      // Out of memory: the array stays as it was.
      FreeMemBuffer(buffer);
      FreeAll(blocks, buffers);
      return;
    }
    const float* in = m_buffers[k];
    for (uint32_t f = 0; f < frames; ++f) {
      if (mode == 1) {
        // The mean of both sides cannot exceed the louder one: 0.5 and -0.1 give 0.2. The sides
        // are lost, so going back to stereo yields two equal channels.
        buffer[f] = (in[2 * f] + in[2 * f + 1]) * 0.5f;
      } else {
        buffer[2 * f] = buffer[2 * f + 1] = in[f];
      }
    }
    blocks[k] = block;
    buffers[k] = buffer;
  }
  m_channelMode = mode;
  // After the swap the local lists hold the old set, which is freed once the outputs have fired.
  // Rates and lengths need no change, since the number of frames is the same.
  m_blocks.swap(blocks);
  m_buffers.swap(buffers);
  FireOutputs({WAOut::kBlocks, WAOut::kChannelMode}, id);
  FreeAll(blocks, buffers);
}

void CInstWaveFileArray::ClearAll(TriggerId id) {
  // The new lists have the old size, so clearing empties the entries but keeps their number.
  MemArray blocks(m_blocks.size(), nullptr);
  std::vector<float*> buffers(m_buffers.size(), nullptr);
  m_blocks.swap(blocks);
  m_buffers.swap(buffers);
  std::fill(m_sampleRates.begin(), m_sampleRates.end(), 0);
  std::fill(m_lengths.begin(), m_lengths.end(), 0);
  FireMemOutput(this, WAOut::kBlocks, NewTriggerId());
  FireOutputs({WAOut::kSampleRates, WAOut::kLengths}, id);
  FreeAll(blocks, buffers);
}

// The receiver gets the live array and not a copy, so pointers to its elements do not outlive a
// resize or a swap.
MemArray* CInstWaveFileArray::R2L_GetMemArray(TriggerId, int) { return &m_blocks; }

IntArray* CInstWaveFileArray::R2L_GetIntArray(TriggerId, int i) {
  if (i == WAOut::kSampleRates) return &m_sampleRates;
  if (i == WAOut::kLengths) return &m_lengths;
  return nullptr;
}

int32_t CInstWaveFileArray::R2L_GetInt(TriggerId, int i) { return i == WAOut::kChannelMode ? m_channelMode : 0; }

bool CInstWaveFileArray::TriggerOnLinkChange(int) { return false; }

void CInstWaveFileArray::RefreshLinks() {
  CInst::RefreshLinks();
  FireMemOutput(this, WAOut::kBlocks, NewTriggerId());
}

void CInstWaveFileArray::SaveState(CArchive& ar) {
  CInst::SaveState(ar);
  const bool keepEmpty = MemInputBoolean(this, WAIn::kDoNotStore, NewTriggerId());
  ar << m_channelMode << static_cast<int32_t>(m_blocks.size());
  for (size_t k = 0; k < m_blocks.size(); ++k) {
    // With the do-not-store input on, each entry is still written, but with no floats, rate or
    // length, so the array comes back with its size and empty places. An entry of 3 floats takes
    // 24 bytes: 4 for the count, 12 for samples, 8 for rate and length.
    const int32_t floats = keepEmpty ? 0 : WaveArrayFloats(m_blocks[k]);
    ar << floats;
    if (floats > 0) ar.Write(m_buffers[k], static_cast<unsigned>(floats) * sizeof(float));
    ar << (keepEmpty ? 0 : m_sampleRates[k]) << (keepEmpty ? 0 : m_lengths[k]);
  }
}

void CInstWaveFileArray::LoadState(CArchive& ar, int version) {
  CInst::LoadState(ar, version);
  int32_t mode = m_channelMode;
  if (version >= kWaveArrayModeVersion) ar >> mode;
  // An older record has no mode and takes the present one. The mode is a divisor later on, so any
  // other value is refused before use.
  if (mode != 1 && mode != 2) ThrowFileCorrupted();
  int32_t count = 0;
  ar >> count;
  if (count < 0) ThrowFileCorrupted();
  // Every entry holds at least its float count (and its rate and length): the count is checked
  // against the bytes left before anything is allocated.
  const uint64_t entryBytes = version >= kWaveArrayRatesVersion ? 12 : 4;
  ar.CheckAvailable(static_cast<uint64_t>(count), entryBytes);
  MemArray blocks(static_cast<size_t>(count), nullptr);
  std::vector<float*> buffers(static_cast<size_t>(count), nullptr);
  IntArray rates(static_cast<size_t>(count), 0);
  IntArray lengths(static_cast<size_t>(count), 0);
  try {
    for (size_t k = 0; k < blocks.size(); ++k) {
      int32_t floats = 0;
      ar >> floats;
      // The limit is 536870911 floats, or 2147483644 bytes, so the byte count fits a signed 32-bit
      // number.
      if (floats < 0 || static_cast<uint32_t>(floats) > 0x7FFFFFFFu / sizeof(float)) ThrowFileCorrupted();
      if (floats > 0) {
        ar.CheckAvailable(static_cast<uint64_t>(floats), sizeof(float));
        const size_t bytes = static_cast<size_t>(floats) * sizeof(float);
        buffers[k] = static_cast<float*>(AllocateMemBuffer(bytes));
        if (!buffers[k]) ThrowFileCorrupted();
        if (ar.Read(buffers[k], static_cast<unsigned>(bytes)) != bytes) ThrowFileCorrupted();
        blocks[k] = NewWaveBlock(buffers[k], static_cast<size_t>(floats), mode);
        if (!blocks[k]) ThrowFileCorrupted();
      }
      if (version >= kWaveArrayRatesVersion) {
        ar >> rates[k] >> lengths[k];
      } else {
        // Older records hold no length, so it follows from the samples: 8 floats in stereo are 4
        // frames. The rate stays 0.
        lengths[k] = floats / mode;
      }
    }
  } catch (...) {
    // Entries not yet reached are null, so the half-filled lists can be freed as they are; the
    // members have not been touched so far.
    FreeAll(blocks, buffers);
    throw;
  }
  // From here on nothing is read from the archive, so the present entries can go. FreeAll leaves
  // both lists empty, and the swaps move the new ones in.
  FreeAll(m_blocks, m_buffers);
  m_channelMode = mode;
  m_blocks.swap(blocks);
  m_buffers.swap(buffers);
  m_sampleRates.swap(rates);
  m_lengths.swap(lengths);
}
