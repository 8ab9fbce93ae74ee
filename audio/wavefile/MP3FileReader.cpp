/*
 * Decodes MP3 files to floats by pulling data through libmpg123. ReadFloat empties the current
 * frame and calls Decode for the next one, and Decode calls Refill whenever the decoder runs out
 * of input. Open must succeed first; it already decodes one frame to learn the format, and that
 * frame is the first one delivered. ReadAllocated builds on ReadFloat to return the rest of the
 * stream in one buffer.
 */
#include "audio/wavefile/MP3FileReader.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/Mpg123Api.h"
#include "platform/mfc/CString.h"

namespace AudioFile {

namespace {

constexpr size_t kMp3InputSize = 0x8000;
// Whole-stream reads grow in blocks of this many samples (1 MB of floats).
constexpr uint32_t kMp3BlockSamples = 0x40000;

// Opens the decoder library on the first MP3 file and starts it once; false without it.
bool StartMpg123() {
  // The table has to be bound before mpg123_init can be called through it, so the once-only start
  // comes after the library check.
  if (!OpenMpg123Library()) return false;
  static std::once_flag once;
  std::call_once(once, [] { Mpg123().mpg123_init(); });
  return true;
}

}  // namespace

CMP3FileReader::~CMP3FileReader() { Close(); }

bool CMP3FileReader::Open(const char* path) {
  Close();
  CString trimmed(path ? path : "");
  trimmed.Trim();
  if (trimmed.IsEmpty()) return false;
  m_file = std::fopen(trimmed, "rbe");
  if (!m_file) return false;
  if (!StartMpg123()) {
    Close();
    return false;
  }
  int error = MPG123_OK;
  m_decoder = Mpg123().mpg123_new(nullptr, &error);
  if (!m_decoder) {
    Close();
    return false;
  }
  // Signed 16-bit output at whatever rate and channel count the stream has; no gapless trimming,
  // no messages on standard error.
  Mpg123().mpg123_param(m_decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  Mpg123().mpg123_param(m_decoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  // All output formats are cleared and then only 16-bit is allowed again for each supported rate,
  // so Decode can treat the decoder's bytes as int16_t.
  Mpg123().mpg123_format_none(m_decoder);
  const long* rates = nullptr;
  size_t rateCount = 0;
  Mpg123().mpg123_rates(&rates, &rateCount);
  for (size_t k = 0; k < rateCount; ++k)
    Mpg123().mpg123_format(m_decoder, rates[k], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  // In feed mode the decoder never touches the file itself; its input comes from Refill.
  if (Mpg123().mpg123_open_feed(m_decoder) != MPG123_OK) {
    Close();
    return false;
  }
  m_input.resize(kMp3InputSize);
  if (!Refill() || !Decode()) {
    Close();
    return false;
  }
  // The reported format stays that of the first frame, even if Decode meets a different one later
  // in the stream.
  m_firstChannels = m_channels;
  m_firstRate = m_rate;
  return true;
}

void CMP3FileReader::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (m_decoder) Mpg123().mpg123_delete(m_decoder);
  m_decoder = nullptr;
  m_input.clear();
  m_input.shrink_to_fit();
  m_samples.clear();
  m_sampleCount = m_samplePosition = 0;
  m_channels = m_rate = m_firstChannels = m_firstRate = 0;
}

bool CMP3FileReader::Refill() {
  if (!m_file || !m_decoder) return false;
  const size_t got = std::fread(m_input.data(), 1, m_input.size(), m_file);
  if (got == 0) return false;
  return Mpg123().mpg123_feed(m_decoder, m_input.data(), got) == MPG123_OK;
}

bool CMP3FileReader::Decode() {
  if (!m_decoder) return false;
  for (;;) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int result = Mpg123().mpg123_decode_frame(m_decoder, &frame, &audio, &bytes);
    // This result only announces a format and brings no samples, so the loop asks again for the
    // frame.
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      if (Mpg123().mpg123_getformat(m_decoder, &rate, &channels, &encoding) == MPG123_OK) {
        m_rate = static_cast<int>(rate);
        m_channels = channels;
      }
      continue;
    }
    if (result == MPG123_NEED_MORE) {
      if (!Refill()) return false;
      continue;
    }
    if (result != MPG123_OK) return false;
    // A stereo frame of 4608 bytes gives 2304 samples. A frame without audio still counts as
    // success, with zero samples.
    m_sampleCount = audio ? bytes / sizeof(int16_t) : 0;
    m_samples.resize(m_sampleCount);
    if (m_sampleCount) std::memcpy(m_samples.data(), audio, m_sampleCount * sizeof(int16_t));
    m_samplePosition = 0;
    return true;
  }
}

// The position in the frame survives between calls, so a request may end in mid-frame and the next
// one continues there. Fewer than count samples means that decoding has stopped.
uint32_t CMP3FileReader::ReadFloat(float* out, uint32_t count) {
  if (!IsOpen() || !out) return 0;
  uint32_t delivered = 0;
  while (delivered < count) {
    // Frames without samples (the info frame, tag data) are passed over.
    while (m_samplePosition >= m_sampleCount)
      if (!Decode()) return delivered;
    // Thus 16384 becomes 0.5 and -32768 becomes -1.0, while the largest value, 32767, stays just
    // below 1.
    out[delivered++] = static_cast<float>(m_samples[m_samplePosition++]) / 32768.0f;
  }
  return delivered;
}

// The length is not known beforehand, so samples are gathered in temporary blocks and then joined.
// The caller receives a buffer from AllocateMemBuffer, or null and 0 when there are no samples or
// that allocation fails.
uint32_t CMP3FileReader::ReadAllocated(float** out, uint32_t count) {
  if (!out) return 0;
  *out = nullptr;
  if (!IsOpen()) return 0;
  std::vector<float*> blocks;
  uint64_t total = 0;
  for (;;) {
    const uint64_t room = count - total;
    if (room == 0) break;
    const uint32_t want = room < kMp3BlockSamples ? static_cast<uint32_t>(room) : kMp3BlockSamples;
    auto* block = static_cast<float*>(std::malloc(static_cast<size_t>(kMp3BlockSamples) * sizeof(float)));
    if (!block) break;
    const uint32_t got = ReadFloat(block, want);
    blocks.push_back(block);
    total += got;
    if (got < want) break;
  }
  float* buffer = total ? static_cast<float*>(AllocateMemBuffer(static_cast<size_t>(total) * sizeof(float))) : nullptr;
  uint64_t copied = 0;
  for (float* block : blocks) {
    // Every block but the last is full: 600000 samples are copied as 262144, 262144 and 75712.
    const uint64_t n = total - copied < kMp3BlockSamples ? total - copied : kMp3BlockSamples;
    if (buffer && n) std::memcpy(buffer + copied, block, static_cast<size_t>(n) * sizeof(float));
    copied += n;
    std::free(block);
  }
  if (!buffer) return 0;
  *out = buffer;
  return static_cast<uint32_t>(total);
}

}  // namespace AudioFile
