/*
 * Writes float samples as a WAVE file in one of five encodings. Open writes the "fmt " chunk and
 * leaves the "data" chunk open, WriteFloats encodes samples piece by piece and passes them to
 * WriteBytes, and Close lets the RIFF writer fill in the sizes. A failed write is remembered in
 * m_writeFailed, so Close reports it even if the caller ignored the earlier result.
 */
#include "audio/wavefile/WaveFileWriter.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct WaveWriterForm {
  uint16_t formatTag;
  uint16_t bits;
  uint32_t fmtSize;
};

// Format number -> tag, bits and "fmt " size; anything else writes the last row.
constexpr WaveWriterForm kWaveWriterForms[] = {
    {1, 8, 16}, {1, 16, 16}, {1, 24, 16}, {1, 32, 16}, {3, 32, 18}, {0, 0, 16},
};
constexpr int kWaveWriterUnknown = 5;

const WaveWriterForm& WaveWriterFormOf(int format) {
  return kWaveWriterForms[format >= 0 && format < kWaveWriterUnknown ? format : kWaveWriterUnknown];
}

// trunc(v) limited to lo..hi; NaN gives 0.
int64_t SaturatedTrunc(double v, int64_t lo, int64_t hi) {
  // NaN is tested first because every comparison with it is false and it would reach the cast.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(lo)) return lo;
  // Both limits are checked before the cast, which is undefined for a double outside the integer's
  // range; infinities end at a limit too.
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);
}

void PutWaveLE(uint8_t* out, uint32_t v, size_t width) {
  for (size_t k = 0; k < width; ++k) out[k] = static_cast<uint8_t>(v >> (8 * k));
}

// Samples are converted through a buffer of this many samples.
constexpr size_t kWaveWritePiece = 16384;

}  // namespace

// The result of Close is lost here, so a caller who needs to know whether the file is complete
// must call Close itself.
CWaveFileWriter::~CWaveFileWriter() { Close(); }

size_t CWaveFileWriter::EncodeSample(int format, float x, uint8_t* out) {
  switch (format) {
    case kInt8:
      // -1 gives 0 and 0 gives 128; 1 gives 256, which is limited to 255.
      out[0] = static_cast<uint8_t>(SaturatedTrunc((static_cast<double>(x) + 1.0) * 128.0, 0, 255));
      return 1;
    case kInt16:
      PutWaveLE(out, static_cast<uint32_t>(SaturatedTrunc(static_cast<double>(x) * 32768.0, -32768, 32767)), 2);
      return 2;
    case kInt24: {
      // Scaled to 32 bits, of which the upper 24 are kept: -0.5 becomes 0xC0000000, then 0xC00000,
      // stored as 00 00 C0.
      const int64_t a = SaturatedTrunc(static_cast<double>(x) * 2147483648.0, INT32_MIN, INT32_MAX);
      PutWaveLE(out, static_cast<uint32_t>(a) >> 8, 3);
      return 3;
    }
    case kInt32:
      PutWaveLE(out, static_cast<uint32_t>(SaturatedTrunc(static_cast<double>(x) * 2147483648.0, INT32_MIN, INT32_MAX)),
                4);
      return 4;
    case kFloat32:
      std::memcpy(out, &x, 4);
      return 4;
    default:
      return 0;
  }
}

bool CWaveFileWriter::Open(const char* path, int format, int sampleRate, int channels) {
  Close();
  m_path = path ? path : "";
  m_path.Trim();
  m_format = format;
  m_sampleRate = sampleRate;
  m_channels = channels;
  m_writeFailed = false;
  if (!m_riff.Create(m_path, RiffFourCC("WAVE"))) return false;

  const WaveWriterForm& form = WaveWriterFormOf(format);
  // Two channels of 24 bits make 2 x 3 = 6 bytes per frame, and 264600 bytes per second at 44100
  // Hz.
  const uint32_t blockAlign = static_cast<uint32_t>(static_cast<uint16_t>(channels)) * (form.bits / 8u);
  uint8_t fmt[18] = {};
  PutWaveLE(fmt, form.formatTag, 2);
  PutWaveLE(fmt + 2, static_cast<uint16_t>(channels), 2);
  PutWaveLE(fmt + 4, static_cast<uint32_t>(sampleRate), 4);
  PutWaveLE(fmt + 8, static_cast<uint32_t>(sampleRate) * blockAlign, 4);
  PutWaveLE(fmt + 12, blockAlign, 2);
  PutWaveLE(fmt + 14, form.bits, 2);
  // fmt[16..17]: the extra size 0 of the float format.
  if (!m_riff.BeginChunk(RiffFourCC("fmt ")) || !m_riff.Write(fmt, form.fmtSize) || !m_riff.EndChunk() ||
      !m_riff.BeginChunk(RiffFourCC("data"))) {
    m_riff.Close();
    return false;
  }
  // The data chunk stays open from here on, so samples are appended to it directly.
  return true;
}

bool CWaveFileWriter::WriteBytes(const void* bytes, size_t length) {
  if (!IsOpen() || length == 0 || !bytes) return false;
  if (!m_riff.Write(bytes, length)) {
    m_writeFailed = true;
    return false;
  }
  return true;
}

bool CWaveFileWriter::WriteFloats(const float* samples, uint32_t count) {
  if (!IsOpen() || count == 0 || !samples) return false;
  if (m_format == kFloat32) return WriteBytes(samples, static_cast<size_t>(count) * sizeof(float));
  // EncodeSample yields no bytes for other format numbers, so they are refused before the loop.
  if (m_format < kInt8 || m_format > kFloat32) return false;
  // Sized for the widest sample, 4 bytes; narrower formats fill only part of it.
  std::vector<uint8_t> piece(kWaveWritePiece * 4);
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = count - done < kWaveWritePiece ? count - done : static_cast<uint32_t>(kWaveWritePiece);
    size_t bytes = 0;
    // The running byte count is also the place where the next sample goes.
    for (uint32_t k = 0; k < n; ++k) bytes += EncodeSample(m_format, samples[done + k], piece.data() + bytes);
    if (!WriteBytes(piece.data(), bytes)) return false;
    done += n;
  }
  return true;
}

bool CWaveFileWriter::Close() {
  if (!IsOpen()) return false;
  const bool ok = m_riff.Close();
  return ok && !m_writeFailed;
}
