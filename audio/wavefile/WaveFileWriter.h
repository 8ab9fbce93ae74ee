#pragma once
// Writer of RIFF WAVE files in five sample formats: 0 8-bit unsigned, 1 16-bit, 2 24-bit and
// 3 32-bit integer PCM, 4 32-bit float. Integer samples saturate at full scale.
#include <cstddef>
#include <cstdint>

#include "audio/wavefile/RiffChunks.h"
#include "platform/mfc/CString.h"

class CWaveFileWriter {
 public:
  enum Format : int { kInt8 = 0, kInt16 = 1, kInt24 = 2, kInt32 = 3, kFloat32 = 4 };

  CWaveFileWriter() = default;
  CWaveFileWriter(const CWaveFileWriter&) = delete;
  CWaveFileWriter& operator=(const CWaveFileWriter&) = delete;
  virtual ~CWaveFileWriter();

  // Creates the file and writes the "fmt " chunk and the header of the "data" chunk. Another
  // format number writes format tag 0 and 0 bits, and no samples.
  bool Open(const char* path, int format, int sampleRate, int channels);
  bool IsOpen() const { return m_riff.IsOpen(); }
  // Appends raw bytes to the data chunk; false when closed, for no bytes, or when a write fails.
  bool WriteBytes(const void* bytes, size_t length);
  // Converts count interleaved samples by the format and appends them.
  bool WriteFloats(const float* samples, uint32_t count);
  // Writes the chunk sizes and closes the file; false when the file was not open or anything
  // written since Open failed.
  bool Close();

  // The bytes of one sample of the format from x (none for an unknown format); answers the width.
  static size_t EncodeSample(int format, float x, uint8_t* out);

 private:
  CString m_path;
  int m_format = kInt16;
  int m_sampleRate = 44100;
  int m_channels = 2;
  CRiffWriter m_riff;
  bool m_writeFailed = false;
};
