/*
 * Loads an audio file on a trigger and holds the result as a float buffer plus the memory block
 * made over it, which the outputs hand out. Load reads the file, optionally reduces it to one
 * channel, wraps the samples and passes both to Replace. The buffer and the block are owned here
 * as a pair and are exchanged, cleared and freed together. SaveState and LoadState carry the
 * samples themselves, so a schematic opens without the audio file.
 */
#include "audio/wavefile/InstWaveLoad.h"

#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/WaveFilePrimitives.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {
namespace WLIn = WaveLoadPins::In;
namespace WLOut = WaveLoadPins::Out;
}  // namespace

CInstWaveLoad::CInstWaveLoad(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y) {
  // Samples loaded with the schematic are announced once loading is done.
  QueueForRelink();
}

// Deleting the block does not free the samples under it, so both go, the block first.
CInstWaveLoad::~CInstWaveLoad() {
  delete m_block;
  FreeMemBuffer(m_buffer);
}

// A fresh id for every status makes kLoading and the final status of one load separate triggers,
// while outputs 0 to 3 share the id that caused the load.
void CInstWaveLoad::SetStatus(int32_t status) {
  m_status = status;
  FireMemOutput(this, WLOut::kStatus, NewTriggerId());
}

void CInstWaveLoad::Replace(float* buffer, CMemBlock* block, int32_t count, int32_t channels, int32_t rate,
                            TriggerId id) {
  // The members are switched before the outputs fire, so a receiver that asks back during the
  // firing gets the new block and its matching counts.
  CMemBlock* oldBlock = m_block;
  float* oldBuffer = m_buffer;
  m_buffer = buffer;
  m_block = block;
  m_sampleCount = count;
  m_channels = channels;
  m_sampleRate = rate;
  for (int o : {WLOut::kBlock, WLOut::kSampleRate, WLOut::kChannels, WLOut::kFrames}) FireMemOutput(this, o, id);
  if (oldBlock != block) delete oldBlock;
  if (oldBuffer != buffer) FreeMemBuffer(oldBuffer);
}

// Every failure only changes the status: the samples of the previous load stay current.
void CInstWaveLoad::Load(TriggerId id) {
  CConnectorIn* pathIn = GetInput(WLIn::kPath);
  const CString name = pathIn ? pathIn->GetString(id) : CString();
  WaveFileSamples read;
  const WaveReadResult result = ReadWaveFileSamples(ResolveWaveFilePath(this, name), &read);
  if (result == WaveReadResult::kNoReader) {
    SetStatus(kCannotOpen);
    return;
  }
  SetStatus(kLoading);
  if (result == WaveReadResult::kNoSamples) {
    SetStatus(kNoSamples);
    return;
  }
  // From here this method owns the buffer, and each early return has to free it until Replace
  // takes it over.
  float* buffer = read.samples;
  uint32_t count = read.count;
  int32_t channels = read.channels;
  const int32_t choice = MemInputInt(this, WLIn::kChannel, id);
  // For a stereo file, 1 or 2 picks that channel and a negative choice averages; 0, or 3 and
  // above, keeps both channels interleaved.
  if (channels > 1 && choice != 0 && choice <= channels) {
    // One channel of each frame, or the average of the frame's channels.
    const uint32_t c = static_cast<uint32_t>(channels);
    // The count is in floats over all channels, so 7 stereo samples give 3 frames and the odd one
    // is dropped.
    const uint32_t frames = count / c;
    auto* mono = static_cast<float*>(AllocateMemBuffer(static_cast<size_t>(frames) * sizeof(float)));
    if (!mono) {
      FreeMemBuffer(buffer);
      SetStatus(kNoSamples);
      return;
    }
    for (uint32_t f = 0; f < frames; ++f) {
      const float* frame = buffer + static_cast<size_t>(f) * c;
      // With a stereo frame of 0.2 and 0.6, choice 2 yields 0.6 and choice -1 yields 0.4.
      if (choice >= 1) {
        mono[f] = frame[choice - 1];
      } else {
        float sum = 0.0f;
        for (uint32_t k = 0; k < c; ++k) sum += frame[k];
        mono[f] = sum / static_cast<float>(c);
      }
    }
    FreeMemBuffer(buffer);
    buffer = mono;
    count = frames;
    channels = 1;
  }
  CMemBlock* block = NewWaveBlock(buffer, count, channels);
  if (!block) {
    FreeMemBuffer(buffer);
    SetStatus(kNoSamples);
    return;
  }
  Replace(buffer, block, static_cast<int32_t>(count), channels, read.rate, id);
  SetStatus(kLoaded);
}

void CInstWaveLoad::L2R_TriggerId(TriggerId id, int i) {
  if (i == WLIn::kLoad) {
    Load(id);
  } else if (i == WLIn::kClear) {
    // The old samples are released only after the status has been announced.
    CMemBlock* oldBlock = m_block;
    float* oldBuffer = m_buffer;
    m_block = nullptr;
    m_buffer = nullptr;
    m_sampleCount = m_channels = m_sampleRate = 0;
    for (int o : {WLOut::kBlock, WLOut::kSampleRate, WLOut::kChannels, WLOut::kFrames}) FireMemOutput(this, o, id);
    SetStatus(kEmpty);
    delete oldBlock;
    FreeMemBuffer(oldBuffer);
  }
}

CMemBlock* CInstWaveLoad::R2L_GetMem(TriggerId, int) { return m_block; }

int32_t CInstWaveLoad::R2L_GetInt(TriggerId, int i) {
  switch (i) {
    case WLOut::kSampleRate: return m_sampleRate;
    case WLOut::kChannels: return m_channels;
    // Ten samples in two channels are 5 frames; the test avoids dividing by zero while nothing is
    // loaded.
    case WLOut::kFrames: return m_channels > 0 ? m_sampleCount / m_channels : 0;
    case WLOut::kStatus: return m_status;
    default: return 0;
  }
}

void CInstWaveLoad::RefreshLinks() {
  CInst::RefreshLinks();
  FireMemOutput(this, WLOut::kBlock, NewTriggerId());
}

void CInstWaveLoad::SaveState(CArchive& ar) {
  CInst::SaveState(ar);
  const int32_t count = m_buffer ? m_sampleCount : 0;
  // LoadState reads these fields in the same order, followed by count raw floats.
  ar << m_sampleRate << m_channels << count;
  if (count > 0) ar.Write(m_buffer, static_cast<unsigned>(count) * sizeof(float));
}

void CInstWaveLoad::LoadState(CArchive& ar, int version) {
  CInst::LoadState(ar, version);
  int32_t rate = 0, channels = 0, count = 0;
  ar >> rate >> channels >> count;
  // The limit of 536870911 floats keeps the byte count within 31 bits. Throwing here leaves the
  // current samples untouched.
  if (count < 0 || channels < 0 || static_cast<uint32_t>(count) > 0x7FFFFFFFu / sizeof(float)) ThrowFileCorrupted();
  float* buffer = nullptr;
  CMemBlock* block = nullptr;
  if (count > 0) {
    // The count is checked against the bytes left before anything is allocated.
    ar.CheckAvailable(static_cast<uint64_t>(count), sizeof(float));
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    buffer = static_cast<float*>(AllocateMemBuffer(bytes));
    if (!buffer) ThrowFileCorrupted();
    if (ar.Read(buffer, static_cast<unsigned>(bytes)) != bytes || !(block = NewWaveBlock(buffer, count, channels))) {
      FreeMemBuffer(buffer);
      ThrowFileCorrupted();
    }
  }
  // Nothing is replaced until the new pair is complete, so a corrupt archive cannot leave half of
  // it behind.
  delete m_block;
  FreeMemBuffer(m_buffer);
  m_block = block;
  m_buffer = buffer;
  m_sampleRate = rate;
  m_channels = channels;
  m_sampleCount = count;
  m_status = count > 0 ? kLoaded : kEmpty;
}
