/*
 * Keeps audio as a list of equally sized blocks of interleaved floats, so a frame is found with a
 * shift and a mask and growing never moves older samples. Recording, file reading and archive
 * loading fill the blocks; the waveform picture and the wave export read them back through
 * FrameAt. A block's size depends on m_channels, so the channel count must be set before the first
 * block is allocated and stay fixed while blocks exist. m_frameCount says how much of the blocks
 * is real audio. The picture is a cache that Append and Clear leave as it is.
 */
#include "audio/sequencer/SeqSharedWave.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/wavefile/AudioFileReader.h"
#include "audio/sequencer/SeqDlgExportWave.h"
#include "audio/sequencer/Sequencer.h"
#include "audio/wavefile/WaveFileWriter.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "theme/themes/GdiplusStart.h"

// Room for 64 block pointers covers 4194304 frames, about 87 seconds at 48000 Hz, before the list
// itself has to grow.
CSeqSharedWave::CSeqSharedWave(CSeqMediaStore* store) : CSeqSharedMedia(store) { m_blocks.reserve(64); }

CSeqSharedWave::~CSeqSharedWave() {
  m_waveform.reset();
  FreeBlocks();
}

// Returns zeroed memory that the caller owns and must release with std::free. Zeroing matters
// because Append may write only some of the channels, and the others must read as silence. A zero
// size still requests 16 bytes, so a null result can only mean failure.
float* CSeqSharedWave::NewBlock(uint32_t frames) const {
  const size_t bytes = static_cast<size_t>(m_channels) * frames * sizeof(float);
  void* p = std::aligned_alloc(16, bytes ? bytes : 16);
  if (!p) throw std::bad_alloc();
  std::memset(p, 0, bytes);
  return static_cast<float*>(p);
}

void CSeqSharedWave::FreeBlocks() {
  for (float* b : m_blocks) std::free(b);
  m_blocks.clear();
  m_lastBlockFrames = kBlockFrames;
}

// After loading 70000 frames the second block has room for just 4464, and appending would run past
// its end. The frames move into a whole block, which is allocated before the old one is freed, so
// a failed allocation leaves the audio intact.
void CSeqSharedWave::CompleteLastBlock() {
  if (m_blocks.empty() || m_lastBlockFrames == kBlockFrames) return;
  float* whole = NewBlock();
  std::memcpy(whole, m_blocks.back(), static_cast<size_t>(m_lastBlockFrames) * m_channels * sizeof(float));
  std::free(m_blocks.back());
  m_blocks.back() = whole;
  m_lastBlockFrames = kBlockFrames;
}

void CSeqSharedWave::Append(const float* source, uint32_t frames, uint32_t sourceChannels) {
  // Only channels present on both sides are copied. Surplus source channels are skipped, because
  // the source still advances by its full frame width.
  const uint32_t m = std::min(m_channels, sourceChannels);
  if (frames > 0) CompleteLastBlock();
  // The write position within the block and the block's index: with 65540 frames stored, writing
  // goes on at frame 4 of block 1.
  uint32_t j = m_frameCount & (kBlockFrames - 1);
  size_t k = m_frameCount >> kBlockShift;
  for (uint32_t n = 0; n < frames; ++n) {
    while (k >= m_blocks.size()) m_blocks.push_back(NewBlock());
    std::memcpy(m_blocks[k] + static_cast<size_t>(j) * m_channels, source, m * sizeof(float));
    source += sourceChannels;
    if (++j == kBlockFrames) {
      j = 0;
      ++k;
    }
  }
  // Raised only after all frames are copied, so an allocation failure in the loop leaves the old
  // count valid.
  m_frameCount += frames;
}

void CSeqSharedWave::Clear() {
  m_frameCount = 0;
  m_channels = 0;
  m_sampleRate = 0;
  FreeBlocks();
  if (m_blocks.capacity() < 64) m_blocks.reserve(64);
}

bool CSeqSharedWave::ReadFile(const CString& path) {
  std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader(AudioFile::CreateReader(path.GetString()));
  if (!reader) return false;
  const int rate = reader->GetSampleRate();
  const int channels = reader->GetChannels();
  if (rate <= 0 || channels <= 0) {
    reader->Close();
    return false;
  }
  // The old audio is kept until the reader has given a usable rate and channel count. From here on
  // it is replaced, so a file without frames leaves the media empty and the result false.
  Clear();
  m_channels = static_cast<uint32_t>(channels);
  m_sampleRate = static_cast<uint32_t>(rate);
  const uint32_t want = m_channels * kBlockFrames;
  try {
    for (;;) {
      float* block = NewBlock();
      const uint32_t got = reader->ReadFloat(block, want);
      if (got > 0) {
        m_blocks.push_back(block);
        // ReadFloat counts single floats, hence the division to get frames.
        m_frameCount += got / m_channels;
      } else {
        std::free(block);
      }
      // A short read marks the end of the file. If the length is an exact multiple of the block
      // size, one more pass reads nothing and its block is freed above.
      if (got != want) break;
    }
  } catch (const std::bad_alloc&) {
    // A file too large for memory reads as no file.
    Clear();
  }
  reader->Close();
  return m_frameCount > 0;
}

bool CSeqSharedWave::LoadFile(const CString& path) {
  if (ReadFile(path)) {
    BuildWaveform();
    return true;
  }
  m_waveform.reset();
  return false;
}

// Writes the counts first, in the order Load reads them, then only the frames in use. For 70000
// stereo frames that is 524288 bytes from the first block and 35712 from the second.
void CSeqSharedWave::Save(CArchive& ar) {
  CSeqSharedMedia::Save(ar);
  ar << m_frameCount << m_channels << m_sampleRate;
  uint32_t remaining = m_frameCount;
  for (size_t k = 0; k < m_blocks.size() && remaining > 0; ++k) {
    const uint32_t frames = std::min(remaining, kBlockFrames);
    ar.Write(m_blocks[k], frames * m_channels * static_cast<unsigned>(sizeof(float)));
    remaining -= frames;
  }
}

void CSeqSharedWave::Load(CArchive& ar, int version) {
  CSeqSharedMedia::Load(ar, version);
  uint32_t frames = 0, channels = 0, rate = 0;
  ar >> frames >> channels >> rate;
  // The counts decide what is allocated: they must fit the bytes that are really there.
  if (frames > 0 && channels == 0) ThrowFileCorrupted();
  ar.CheckAvailable(static_cast<uint64_t>(frames) * channels, sizeof(float));
  Clear();
  m_channels = channels;
  m_sampleRate = rate;
  // Blocks are allocated only for data that is there: the last one holds just its frames.
  uint32_t remaining = frames;
  while (remaining > 0) {
    const uint32_t n = std::min(remaining, kBlockFrames);
    float* block = NewBlock(n);
    // The block joins the list before it is read, so if reading throws it is still owned and gets
    // freed. The frame count grows only once the data has arrived.
    m_blocks.push_back(block);
    m_lastBlockFrames = n;
    ar.ReadExact(block, static_cast<size_t>(n) * channels * sizeof(float));
    m_frameCount += n;
    remaining -= n;
  }
}

// The media keeps ownership of the picture; the pointer is valid until the next BuildWaveform or a
// failed LoadFile.
Gdiplus::Bitmap* CSeqSharedWave::GetWaveform() {
  if (!m_waveform) BuildWaveform();
  return m_waveform.get();
}

void CSeqSharedWave::BuildWaveform() {
  m_waveform.reset();
  if (m_blocks.empty()) return;
  // One column stands for 100 frames, so 48000 frames give 480 columns. From 10 million frames on
  // the width stays at its limit and a column covers more frames. A positive width also implies at
  // least 100 frames, so the step's divisor below is not zero.
  const int width = static_cast<int>(std::min<uint32_t>(m_frameCount / kFramesPerColumn, kMaxWaveformWidth));
  if (width <= 0) return;
  StartGdiplus();
  const uint32_t shown = std::min<uint32_t>(m_channels, 4);
  std::vector<Gdiplus::PointF> top(static_cast<size_t>(width)), bottom(static_cast<size_t>(width));
  const double step = static_cast<double>(width - 1) / static_cast<double>(m_frameCount - 1);
  double e = 0.0;
  int column = -1;
  for (uint32_t i = 0; i < m_frameCount; ++i, e += step) {
    const int x = std::clamp(static_cast<int>(std::lround(e)), 0, width - 1);
    bool first = x != column;
    if (first) {
      column = x;
      top[static_cast<size_t>(x)] = Gdiplus::PointF(static_cast<float>(x), 50.0f);
      // The lower edge is stored right to left. Added after the upper edge, it leads the path back
      // to its start, and the two form one closed outline to fill.
      bottom[static_cast<size_t>(width - 1 - x)] = Gdiplus::PointF(static_cast<float>(x), 50.0f);
    }
    const float* frame = FrameAt(i);
    for (uint32_t c = 0; c < shown; ++c) {
      // Maps sample 1 to row 0, silence to row 50 and -1 to row 100.
      const float y = 50.0f - 50.0f * frame[c];
      Gdiplus::PointF& t = top[static_cast<size_t>(x)];
      Gdiplus::PointF& b = bottom[static_cast<size_t>(width - 1 - x)];
      // The column's first sample replaces the centre line put there above. Otherwise a column
      // lying wholly above or below the centre would be stretched to reach it.
      if (first) {
        t.Y = y;
        b.Y = y;
        first = false;
      } else {
        t.Y = std::min(t.Y, y);
        b.Y = std::max(b.Y, y);
      }
    }
  }
  auto picture = std::make_unique<Gdiplus::Bitmap>(width, kWaveformHeight, Gdiplus::PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics g(picture.get());
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    Gdiplus::GraphicsPath path;
    path.AddLines(top.data(), width);
    path.AddLines(bottom.data(), width);
    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
    g.FillPath(&black, &path);
  }
  m_waveform = std::move(picture);
}

bool CSeqSharedWave::ExportWave(const CString& path, double startBeat, double lengthBeats) {
  CSequencer* sequencer = GetSequencer();
  if (!sequencer) return false;
  CDlgSeqExportWave dialog(static_cast<int>(m_channels), nullptr);
  if (dialog.DoModal() != IDOK) return false;
  const std::vector<int> selected = dialog.GetSelectedChannels();
  if (selected.empty()) return false;
  const int format = dialog.GetFormat();
  const double s = sequencer->GetSamplesPerBeat();
  // Frames from beats, clamped to the media: a negative start is frame 0, a huge length the end.
  const double firstFrames = std::clamp(s * startBeat, 0.0, 4294967295.0);
  const uint32_t first = static_cast<uint32_t>(firstFrames);
  // Guards the unsigned subtraction below, which would wrap for a start beyond the end. A start
  // exactly at the end passes here and is stopped by the zero count.
  if (m_frameCount < first) return false;
  const double wanted = std::clamp(s * lengthBeats, 0.0, 4294967295.0);
  const uint32_t count = std::min<uint32_t>(m_frameCount - first, static_cast<uint32_t>(wanted));
  if (count == 0) return false;
  std::vector<float> samples(static_cast<size_t>(count) * selected.size());
  size_t w = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const float* frame = FrameAt(first + i);
    // Packs just the chosen channels, in the dialog's order, into new interleaved frames; the
    // writer is given the number of selected channels to match.
    for (int c : selected) samples[w++] = frame[c];
  }
  CWaveFileWriter writer;
  bool result = false;
  if (writer.Open(path.GetString(), format, static_cast<int>(m_sampleRate), static_cast<int>(selected.size())))
    result = writer.WriteFloats(samples.data(), static_cast<uint32_t>(samples.size()));
  // A file that could not be finished is a failed export.
  const bool closed = writer.Close();
  return result && closed;
}
