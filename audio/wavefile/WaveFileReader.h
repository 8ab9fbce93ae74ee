#pragma once
// Reader of RIFF WAVE files: 8-bit unsigned, 16, 24 and 32-bit integer PCM, 32-bit float, and
// the extensible format read as integer PCM by its bits per sample. A path that is no file is
// looked up among the library's embedded resources of type "WAVE", then "WAV" ("#id" or a
// decimal id).
#include <cstdint>
#include <vector>

#include "audio/wavefile/AudioFileReader.h"
#include "audio/wavefile/RiffChunks.h"
#include "platform/mfc/CString.h"

namespace AudioFile {

// The leading fields of a "fmt " chunk.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

class CWaveFileReader : public CAbstractAudioFileReader {
 public:
  ~CWaveFileReader() override;

  bool Open(const char* path) override;
  bool IsOpen() override { return m_source.IsOpen(); }
  void Close() override;
  uint32_t ReadFloat(float* out, uint32_t count) override;
  uint32_t ReadAllocated(float** out, uint32_t count) override;
  int GetChannels() override { return m_hasFormat ? m_format.channels : 0; }
  int GetSampleRate() override { return m_hasFormat ? static_cast<int>(m_format.samplesPerSec) : 44100; }

  const WaveFormat& GetFormat() const { return m_format; }

 private:
  bool OpenResource();
  bool ReadHeader();
  // Sample bytes into the low bytes of 4-byte slots; answers the slots written.
  uint32_t ReadRaw(uint32_t* slots, uint32_t count);
  uint32_t BytesPerSample() const { return m_hasFormat ? m_format.bitsPerSample / 8u : 1u; }
  uint64_t SamplesLeft() const { return (m_dataSize - m_bytesRead) / BytesPerSample(); }

  CString m_path;
  CRiffSource m_source;
  bool m_hasFormat = false;
  WaveFormat m_format;
  uint64_t m_dataOffset = 0;
  uint64_t m_dataSize = 0;
  uint64_t m_bytesRead = 0;
};

}  // namespace AudioFile
