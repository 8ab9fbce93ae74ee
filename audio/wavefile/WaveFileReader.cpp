/*
 * Opens a WAVE file or an embedded resource and delivers its samples as floats. Open picks the
 * source and has ReadHeader store the format and the bounds of the "data" chunk; ReadAllocated
 * calls ReadFloat, which calls ReadRaw. The reads share m_bytesRead, the position inside the data
 * chunk, so each call continues where the last one stopped. A failed Open closes the source again,
 * so IsOpen is true only after a valid header.
 */
#include "audio/wavefile/WaveFileReader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "audio/mem/MemBuffer.h"
#include "resources/EmbeddedResources.h"

namespace AudioFile {

namespace {

// Raw sample bytes are copied through a buffer of this many bytes.
constexpr size_t kWaveReadPiece = 65536;

uint16_t WaveU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t WaveU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The resource id a path names: "#123" or "123".
bool WaveResourceId(const CString& path, unsigned* id) {
  const char* text = path.GetString();
  if (*text == '#') ++text;
  // strtoul would also accept leading spaces and a sign, so the first character must be a digit.
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // The whole text has to be the number: "12.wav" stops at the dot and is refused.
  if (*end != '\0' || value > 0xFFFFu) return false;
  *id = static_cast<unsigned>(value);
  return true;
}

}  // namespace

CWaveFileReader::~CWaveFileReader() { Close(); }

bool CWaveFileReader::Open(const char* path) {
  Close();
  m_path = path ? path : "";
  m_path.Trim();
  if (m_path.IsEmpty()) return false;
  // The file is tried first, so a file named "123" wins over the resource with that id.
  if (!m_source.OpenFile(m_path) && !OpenResource()) return false;
  if (!ReadHeader()) {
    Close();
    return false;
  }
  return true;
}

bool CWaveFileReader::OpenResource() {
  unsigned id = 0;
  if (!WaveResourceId(m_path, &id)) return false;
  EmbeddedResource resource{};
  if (!FindEmbeddedResource("WAVE", id, &resource) && !FindEmbeddedResource("WAV", id, &resource)) return false;
  m_source.OpenMemory(resource.data, resource.size);
  return true;
}

bool CWaveFileReader::ReadHeader() {
  uint8_t riff[12];
  if (m_source.ReadAt(0, riff, sizeof riff) != sizeof riff) return false;
  if (WaveU32(riff) != RiffFourCC("RIFF") || WaveU32(riff + 8) != RiffFourCC("WAVE")) return false;
  // Widened before the addition, so a RIFF size near the 32-bit limit does not wrap.
  const uint64_t formEnd = 8 + static_cast<uint64_t>(WaveU32(riff + 4));

  RiffChunk fmt;
  if (!FindRiffChunk(m_source, 12, formEnd, RiffFourCC("fmt "), &fmt) || fmt.size < 16 || fmt.available < 16)
    return false;
  uint8_t bytes[18] = {};
  // The extra size is read only when the chunk holds it; with a 16-byte chunk it stays 0 from the
  // cleared buffer.
  const size_t wanted = fmt.available >= 18 ? 18 : 16;
  if (m_source.ReadAt(fmt.dataOffset, bytes, wanted) != wanted) return false;
  m_format.formatTag = WaveU16(bytes);
  m_format.channels = WaveU16(bytes + 2);
  m_format.samplesPerSec = WaveU32(bytes + 4);
  m_format.avgBytesPerSec = WaveU32(bytes + 8);
  m_format.blockAlign = WaveU16(bytes + 12);
  m_format.bitsPerSample = WaveU16(bytes + 14);
  m_format.extraSize = WaveU16(bytes + 16);

  const uint16_t tag = m_format.formatTag;
  if (tag != kWaveFormatPcm && tag != kWaveFormatFloat && tag != kWaveFormatExtensible) return false;
  // Headers that no sample layout fits are refused rather than divided by.
  const uint16_t bits = m_format.bitsPerSample;
  // Bits must fill whole bytes, so 12-bit samples are refused. With at least 8 bits,
  // BytesPerSample is never 0 and SamplesLeft can divide by it.
  if (m_format.channels == 0 || m_format.blockAlign == 0 || bits == 0 || bits % 8 != 0) return false;
  if (tag != kWaveFormatFloat && bits > 32) return false;
  m_hasFormat = true;

  RiffChunk data;
  if (!FindRiffChunk(m_source, 12, formEnd, RiffFourCC("data"), &data)) return false;
  m_dataOffset = data.dataOffset;
  m_dataSize = data.available;  // a chunk longer than the file reads what is there
  m_bytesRead = 0;
  return true;
}

// Clearing the data bounds along with the format makes SamplesLeft 0 until the next successful
// Open.
void CWaveFileReader::Close() {
  m_dataOffset = m_dataSize = m_bytesRead = 0;
  m_source.Close();
  m_hasFormat = false;
  m_format = WaveFormat();
}

uint32_t CWaveFileReader::ReadRaw(uint32_t* slots, uint32_t count) {
  if (!IsOpen() || !slots || m_bytesRead >= m_dataSize) return 0;
  const uint32_t width = BytesPerSample();
  if (width == 0 || width > 4) return 0;
  const uint64_t n = count < SamplesLeft() ? count : SamplesLeft();
  uint8_t piece[kWaveReadPiece];
  // Rounded down so that no sample is split between pieces: 24-bit samples go 21845 at a time,
  // 65535 bytes.
  const uint64_t samplesPerPiece = sizeof piece / width;
  uint64_t done = 0;
  while (done < n) {
    const uint64_t want = n - done < samplesPerPiece ? n - done : samplesPerPiece;
    const size_t got = m_source.ReadAt(m_dataOffset + m_bytesRead, piece, static_cast<size_t>(want * width));
    // Bytes of a sample cut off by the end of the source are dropped, and m_bytesRead moves by
    // whole samples only, so it stays on a sample boundary.
    const uint64_t whole = got / width;
    for (uint64_t k = 0; k < whole; ++k) {
      uint32_t slot = 0;
      std::memcpy(&slot, piece + k * width, width);  // little-endian host: low bytes first
      slots[done + k] = slot;
    }
    m_bytesRead += whole * width;
    done += whole;
    // A short read means the source has ended; without this stop the loop would go on asking for
    // bytes that never come.
    if (whole < want) break;
  }
  return static_cast<uint32_t>(done);
}

// Converts in place: ReadRaw fills the caller's buffer with raw 4-byte slots, and each slot is
// then replaced by its own float, so no second buffer is needed.
uint32_t CWaveFileReader::ReadFloat(float* out, uint32_t count) {
  static_assert(sizeof(float) == sizeof(uint32_t));
  uint32_t* slots = reinterpret_cast<uint32_t*>(out);
  const uint32_t n = ReadRaw(slots, count);
  if (m_format.formatTag == kWaveFormatFloat) return n;  // the slots hold the floats
  const uint16_t bits = m_format.bitsPerSample;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t slot = slots[k];
    float value;
    if (bits == 8) {
      // Unsigned bytes are centred on 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
      value = static_cast<float>(slot) / 128.0f - 1.0f;
    } else if (bits == 16) {
      value = static_cast<float>(static_cast<int16_t>(slot)) / 32768.0f;
    } else if (bits == 24) {
      // The shift moves the 24-bit sign to bit 31, so negative values come out right: 0xC00000
      // becomes 0xC0000000, which is -0.5.
      value = static_cast<float>(static_cast<int32_t>(slot << 8)) / 2147483648.0f;
    } else {
      value = static_cast<float>(static_cast<int32_t>(slot)) / 2147483648.0f;
    }
    out[k] = value;
  }
  return n;
}

// All or nothing: the caller gets a buffer with exactly the returned number of floats, to be freed
// with FreeMemBuffer, or null and 0.
uint32_t CWaveFileReader::ReadAllocated(float** out, uint32_t count) {
  if (!out) return 0;
  *out = nullptr;
  if (!IsOpen()) return 0;
  const uint64_t left = SamplesLeft();
  // The cast is reached only when left is not above the 32-bit count, so it loses nothing.
  const uint32_t n = count < left ? count : static_cast<uint32_t>(left);
  if (n == 0) return 0;
  auto* buffer = static_cast<float*>(AllocateMemBuffer(static_cast<size_t>(n) * sizeof(float)));
  if (!buffer) return 0;
  if (ReadFloat(buffer, n) < n) {
    FreeMemBuffer(buffer);
    return 0;
  }
  *out = buffer;
  return n;
}

}  // namespace AudioFile
