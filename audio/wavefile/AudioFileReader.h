#pragma once
// Readers of audio files as interleaved 32-bit float samples scaled to -1..1, and the factory
// that picks one for a file: WAVE first, then MP3.
#include <cstdint>

namespace AudioFile {

// The count that asks ReadAllocated for everything that remains.
constexpr uint32_t kReadAll = 0xFFFFFFFFu;

class CAbstractAudioFileReader {
 public:
  virtual ~CAbstractAudioFileReader() = default;
  virtual bool Open(const char* path) = 0;
  virtual bool IsOpen() = 0;
  virtual void Close() = 0;
  // Reads up to count samples (all channels interleaved) into out; answers how many.
  virtual uint32_t ReadFloat(float* out, uint32_t count) = 0;
  // Reads up to count samples into a new zero-filled, 16-byte aligned buffer (free it with
  // FreeMemBuffer); *out is null when nothing was read. kReadAll reads everything that remains.
  virtual uint32_t ReadAllocated(float** out, uint32_t count) = 0;
  virtual int GetChannels() { return 2; }
  virtual int GetSampleRate() { return 44100; }
};

// A reader open on the file, or null (nothing stays allocated). The caller deletes the reader.
CAbstractAudioFileReader* CreateReader(const char* path);

}  // namespace AudioFile
