/*
 * Turns a WAV file into a format description and raw sample bytes. ReadWavFile loads the whole
 * file into memory and passes it to ParseWav, which walks the chunks, skips unknown ones and
 * returns at the first data chunk. The format chunk must come before the data, since it gives the
 * frame size the data is cut to.
 */
#include "platform/sound/WavFile.h"

#include <cstring>
#include <fstream>

namespace {

constexpr uint64_t kMaxFileBytes = uint64_t{512} << 20;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Assembled byte by byte, so the result is little-endian on every host. The casts keep a top byte
// of 0x80 or more from being shifted into the sign bit of an int.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::optional<WavSound> ParseWav(const std::vector<uint8_t>& bytes) {
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  WavSound sound;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = bytes.data() + pos;
    const uint64_t length = U32(chunk + 4);
    const size_t body = pos + 8;
    const size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || available < 16) return std::nullopt;
      const uint8_t* f = bytes.data() + body;
      uint16_t format = U16(f);
      if (format == kFormatExtensible) {
        if (length < 40 || available < 40) return std::nullopt;
        format = U16(f + 24);  // the first two bytes of the sub-format GUID
      }
      sound.channels = U16(f + 2);
      sound.sampleRate = static_cast<int>(U32(f + 4));
      sound.bitsPerSample = U16(f + 14);
      if (format == kFormatFloat) {
        if (sound.bitsPerSample != 32) return std::nullopt;
        sound.isFloat = true;
      } else if (format != kFormatPcm) {
        return std::nullopt;
      }
      const int bits = sound.bitsPerSample;
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
      if (sound.channels < 1 || sound.channels > 32) return std::nullopt;
      // Checked on the unsigned value, because a rate above 2147483647 does not fit the int field.
      if (U32(f + 4) < 1 || U32(f + 4) > 1000000) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      uint64_t take = length < available ? length : available;
      // The format checks guarantee a nonzero frame size. With 16-bit stereo a frame is 4 bytes,
      // so 10 available bytes give 8.
      take -= take % static_cast<uint64_t>(sound.BytesPerFrame());
      sound.samples.assign(bytes.begin() + static_cast<long>(body), bytes.begin() + static_cast<long>(body + take));
      return sound;
    }
    // Chunks are padded to even lengths.
    const uint64_t next = body + length + (length & 1);
    // A 5-byte chunk at 12 has its body at 20 and its successor at 26. The position always moves
    // forward, so the walk ends.
    if (next > size) break;
    pos = static_cast<size_t>(next);
  }
  return std::nullopt;
}

std::optional<WavSound> ReadWavFile(const std::string& path) {
  // Opened at the end so that tellg gives the size, which is checked before any memory is
  // allocated.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff length = in.tellg();
  if (length <= 0 || static_cast<uint64_t>(length) > kMaxFileBytes) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return std::nullopt;
  return ParseWav(bytes);
}
