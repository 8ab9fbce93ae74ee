/*
 * Finds the first loop of a WAV file by stepping from chunk header to chunk header until it meets
 * "smpl", then copies two fields of the first loop record to the caller. Positions are absolute
 * 64-bit offsets, and each read goes through WavReadAt, which seeks first, so no step depends on
 * where the last one left the stream. The caller's loop is written only on success.
 */
#include "audio/wavefile/WavLoopPoints.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

constexpr uint64_t kWavSmplHeaderSize = 36;  // up to and with the sampler data size
constexpr uint64_t kWavLoopCountOffset = 28;
constexpr uint64_t kWavLoopSize = 24;

uint32_t WavLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool WavReadAt(std::ifstream& file, uint64_t offset, unsigned char* out, size_t count) {
  // A read that ran into the end leaves error bits set, and later reads would fail until they are
  // cleared.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
  return file.gcount() == static_cast<std::streamsize>(count);
}

}  // namespace

bool ReadWavLoop(const std::string& path, SWavLoop* loop) {
  std::ifstream file(path, std::ios::binary);
  if (!file || !loop) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  if (length < 12) return false;
  const uint64_t fileSize = static_cast<uint64_t>(length);
  unsigned char header[12];
  if (!WavReadAt(file, 0, header, sizeof header)) return false;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;
  // The RIFF size does not count the 8 bytes of id and size before it, hence the + 8.
  const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(WavLe32(header + 4)) + 8, fileSize);
  uint64_t position = 12;
  while (position + 8 <= end) {
    unsigned char chunk[8];
    if (!WavReadAt(file, position, chunk, sizeof chunk)) return false;
    const uint64_t size = WavLe32(chunk + 4);
    const uint64_t body = position + 8;
    if (std::memcmp(chunk, "smpl", 4) == 0) {
      if (size < kWavSmplHeaderSize + kWavLoopSize || body + size > end) return false;
      unsigned char count[4];
      if (!WavReadAt(file, body + kWavLoopCountOffset, count, sizeof count)) return false;
      const uint64_t loops = WavLe32(count);
      // Two loops need 2 x 24 + 36 = 84 bytes. The product is 64-bit, so a huge count cannot wrap
      // and pass.
      if (loops == 0 || loops * kWavLoopSize + kWavSmplHeaderSize > size) return false;
      unsigned char first[kWavLoopSize];
      if (!WavReadAt(file, body + kWavSmplHeaderSize, first, sizeof first)) return false;
      loop->start = WavLe32(first + 8);
      loop->end = WavLe32(first + 12);
      return true;
    }
    // A 5-byte chunk at 12 has its body at 20 and the next header at 26.
    position = body + size + (size & 1);
  }
  return false;
}
