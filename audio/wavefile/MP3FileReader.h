#pragma once
// Reader of MP3 files over libmpg123: the file is fed to the decoder in portions of up to 32 KB,
// output is signed 16-bit at the stream's own rate and channels, without gapless trimming, and
// each 16-bit sample v is delivered as v / 32768.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "audio/wavefile/AudioFileReader.h"

struct mpg123_handle_struct;

namespace AudioFile {

class CMP3FileReader : public CAbstractAudioFileReader {
 public:
  ~CMP3FileReader() override;

  bool Open(const char* path) override;
  bool IsOpen() override { return m_decoder != nullptr; }
  void Close() override;
  uint32_t ReadFloat(float* out, uint32_t count) override;
  uint32_t ReadAllocated(float** out, uint32_t count) override;
  int GetChannels() override { return m_firstChannels > 0 ? m_firstChannels : 2; }
  int GetSampleRate() override { return m_firstRate > 0 ? m_firstRate : 44100; }

 private:
  // Feeds the next portion of the file; false when nothing more arrived.
  bool Refill();
  // Decodes the next frame into the sample buffer; false at the end or on a decoder error.
  bool Decode();

  mpg123_handle_struct* m_decoder = nullptr;
  std::FILE* m_file = nullptr;
  std::vector<uint8_t> m_input;
  std::vector<int16_t> m_samples;  // the current frame, interleaved
  size_t m_sampleCount = 0;
  size_t m_samplePosition = 0;
  int m_channels = 0;
  int m_rate = 0;
  int m_firstChannels = 0;
  int m_firstRate = 0;
};

}  // namespace AudioFile
