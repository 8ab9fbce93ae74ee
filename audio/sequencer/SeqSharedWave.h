#pragma once
// Multichannel float audio shared by sequencer clips: blocks of 65536 interleaved frames filled by
// recording or read from an audio file, a waveform picture for drawing and export to a wave file.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/sequencer/SeqMediaStore.h"

namespace Gdiplus {
class Bitmap;
}

class CSeqSharedWave : public CSeqSharedMedia {
 public:
  static constexpr uint32_t kBlockFrames = 65536;
  static constexpr int kBlockShift = 16;
  static constexpr int kWaveformHeight = 100;
  static constexpr int kFramesPerColumn = 100;
  static constexpr int kMaxWaveformWidth = 100000;

  explicit CSeqSharedWave(CSeqMediaStore* store);
  ~CSeqSharedWave() override;

  int GetKind() override { return 0; }
  void Save(CArchive& ar) override;
  void Load(CArchive& ar, int version) override;
  bool LoadFile(const CString& path) override;
  bool ExportWave(const CString& path, double startBeat, double lengthBeats) override;
  SeqLength GetLength() override { return SeqLength(SeqLength::kSamples, m_frameCount); }

  // Appends n source frames of sourceChannels floats each; extra channels of the media stay 0.
  void Append(const float* source, uint32_t frames, uint32_t sourceChannels);
  // Frees all audio; counts and rate become 0 (the picture stays).
  void Clear();
  // Reads an audio file; false (media unchanged) when it cannot be read.
  bool ReadFile(const CString& path);
  // The waveform picture, built on first demand; null for fewer than 100 frames.
  Gdiplus::Bitmap* GetWaveform();
  void BuildWaveform();

  uint32_t GetFrameCount() const { return m_frameCount; }
  uint32_t GetChannels() const { return m_channels; }
  uint32_t GetSampleRate() const { return m_sampleRate; }
  void SetChannels(uint32_t channels) { m_channels = channels; }
  void SetSampleRate(uint32_t rate) { m_sampleRate = rate; }
  const std::vector<float*>& GetBlocks() const { return m_blocks; }
  // Frame f's first float (f below the frame count).
  const float* FrameAt(uint32_t frame) const {
    return m_blocks[frame >> kBlockShift] + static_cast<size_t>(frame & (kBlockFrames - 1)) * m_channels;
  }

 private:
  float* NewBlock(uint32_t frames = kBlockFrames) const;
  void FreeBlocks();
  // A loaded media's last block holds only its frames; appending first makes it a whole block.
  void CompleteLastBlock();

  std::vector<float*> m_blocks;
  uint32_t m_frameCount = 0;
  uint32_t m_channels = 0;
  uint32_t m_sampleRate = 0;
  uint32_t m_lastBlockFrames = kBlockFrames;  // room in the last block
  std::unique_ptr<Gdiplus::Bitmap> m_waveform;
};
