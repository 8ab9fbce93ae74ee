/*
 * Converts between WAV files and interleaved float samples in memory. The reader loads the whole
 * file, walks its chunks to find the format and the sample data, and decodes only after the walk,
 * so the two chunks may come in either order. The writer builds the complete file as one byte
 * string and hands it to the stream in a single call. Both use the small little-endian helpers for
 * header fields, and both report failure by returning false with a reason in error.
 */
#include "tools/twhost/WavFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool ReadWavFile(const std::string& path, WavData& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = path + " is not a WAV file";
    return false;
  }
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // The walk starts after the 12-byte RIFF header. Requiring 8 more bytes keeps the read of a
  // chunk's name and size inside the buffer.
  for (size_t pos = 12; pos + 8 <= b.size();) {
    uint32_t chunkSize = Get32(&b[pos + 4]);
    size_t body = pos + 8;
    size_t available = b.size() - body;
    if (std::memcmp(&b[pos], "fmt ", 4) == 0 && chunkSize >= 16 && available >= 16) {
      format = Get16(&b[body]);
      channels = Get16(&b[body + 2]);
      rate = Get32(&b[body + 4]);
      bits = Get16(&b[body + 14]);
      // In the extensible format the real format code is the first two bytes of the subformat
      // field at offset 24, hence the 26 bytes required.
      if (format == 0xFFFE && chunkSize >= 26 && available >= 26) format = Get16(&b[body + 24]);
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      data = &b[body];
      // A data chunk that claims more than the file holds is cut to the bytes present.
      dataSize = chunkSize < available ? chunkSize : available;
    }
    if (chunkSize > available) break;
    // Chunk bodies are padded to an even length: a size of 5 moves on by 6.
    pos = body + chunkSize + (chunkSize & 1);
  }
  if (!data || channels == 0) {
    error = path + ": no fmt or data chunk";
    return false;
  }
  size_t bytesPerSample = bits / 8;
  bool known = (format == 1 && (bits == 16 || bits == 24 || bits == 32)) || (format == 3 && (bits == 32 || bits == 64));
  if (!known) {
    error = path + ": unsupported sample format";
    return false;
  }
  size_t count = dataSize / bytesPerSample;
  // Drops an incomplete last frame: 7 samples in stereo become 6.
  count -= count % channels;
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * bytesPerSample;
    float v = 0.0f;
    if (format == 3 && bits == 32) {
      std::memcpy(&v, p, 4);
    } else if (format == 3) {
      double d;
      std::memcpy(&d, p, 8);
      v = static_cast<float>(d);
    } else if (bits == 16) {
      v = static_cast<int16_t>(Get16(p)) / 32768.0f;
    } else if (bits == 24) {
      // The three bytes fill the top of the word and are shifted back down, which carries the
      // sign: FF FF FF gives -1, not 16777215.
      int32_t s = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      v = static_cast<float>(s / 8388608.0);
    } else {
      v = static_cast<float>(static_cast<int32_t>(Get32(p)) / 2147483648.0);
    }
    out.samples[i] = v;
  }
  return true;
}

bool WriteFloatWavFile(const std::string& path, const WavData& data, std::string& error) {
  uint32_t dataBytes = static_cast<uint32_t>(data.samples.size() * 4);
  std::string s;
  s += "RIFF";
  // 36 is what lies between this field and the samples: 4 for WAVE, 24 for the fmt chunk, 8 for
  // the data header.
  Put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 3);
  Put16(s, static_cast<uint16_t>(data.channels));
  Put32(s, static_cast<uint32_t>(data.sampleRate));
  Put32(s, static_cast<uint32_t>(data.sampleRate * data.channels * 4));
  Put16(s, static_cast<uint16_t>(data.channels * 4));
  Put16(s, 32);
  s += "data";
  Put32(s, dataBytes);
  s.append(reinterpret_cast<const char*>(data.samples.data()), dataBytes);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
