/*
 * Two components that present one source block as an array of smaller blocks. The slicer's blocks
 * point straight into the source memory, so they must go when the source does; the mip-map
 * builder's point into m_levels, its own filtered copies. Both rebuild on a trigger or relink: the
 * old array is parked in m_previous, the new one built and announced, and the parked one deleted
 * last. A rebuild removes itself as a user of the old source before it takes the next one.
 */
#include "audio/mem/InstMemToMemArray.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "audio/mem/MemBuffer.h"
#include "engine/component/ConnectorIn.h"
#include "values/support/FloatArrayFFT.h"

namespace {
constexpr float kSampleRate = 44100.0f;

float InputFloat(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = i < inst->GetInputCount() ? inst->GetInput(i) : nullptr;
  return in ? in->GetFloat(id) : 0.0f;
}
}  // namespace

// ---- slicer ----

CInstMemToMemArray::CInstMemToMemArray(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstMemValueBase(typeId, synth, parent, x, y) {
  QueueForRelink();
}

CInstMemToMemArray::~CInstMemToMemArray() {
  if (m_source) m_source->RemoveUser(this);
  for (CMemBlock* slice : m_slices) delete slice;
  DeletePrevious();
}

void CInstMemToMemArray::DeletePrevious() {
  for (CMemBlock* slice : m_previous) delete slice;
  m_previous.clear();
}

void CInstMemToMemArray::Rebuild(TriggerId id) {
  DeletePrevious();
  m_previous.swap(m_slices);
  if (m_source) m_source->RemoveUser(this);
  m_source = MemInputBlock(this, MemSlicerPins::In::kBlock, id);
  if (!m_source) return;
  const int32_t n = MemInputInt(this, MemSlicerPins::In::kSliceFloats, id);
  // Done in 64 bits, as n * 4 leaves the int32_t range from n = 536870912 on.
  const int64_t sliceBytes = static_cast<int64_t>(n) * 4;
  if (sliceBytes > 0) {
    // Whole slices count: 1000 bytes with n = 100 (400 bytes) give 2 slices, and the last 200
    // bytes are left out.
    const auto count = static_cast<size_t>(static_cast<int64_t>(m_source->GetSize()) / sliceBytes);
    auto* data = static_cast<uint8_t*>(m_source->GetData());
    try {
      // With the room reserved, push_back does not have to allocate and cannot lose a block just
      // made.
      m_slices.reserve(count);
      for (size_t k = 0; k < count; ++k)
        m_slices.push_back(new CMemBlock(data + k * static_cast<size_t>(sliceBytes), static_cast<size_t>(sliceBytes), 0));
    } catch (const std::bad_alloc&) {
      for (CMemBlock* slice : m_slices) delete slice;
      m_slices.clear();
    }
  }
  m_source->AddUser(this);
}

void CInstMemToMemArray::L2R_TriggerId(TriggerId id, int) {
  RefreshTriggerId(&id);
  Rebuild(id);
  FireMemOutput(this, MemSlicerPins::Out::kArray, id);
  DeletePrevious();
}

void CInstMemToMemArray::RefreshLinks() {
  CInst::RefreshLinks();
  const TriggerId id = NewTriggerId();
  Rebuild(id);
  FireMemOutput(this, MemSlicerPins::Out::kArray, id);
  DeletePrevious();
}

void CInstMemToMemArray::DetachLinks() {
  CInst::DetachLinks();
  if (!m_source) return;
  m_source->RemoveUser(this);
  // Called while m_source is still set, since SourceReleased ignores other blocks.
  SourceReleased(m_source);
}

void CInstMemToMemArray::ReattachLinks() {
  CInst::ReattachLinks();
  RefreshLinks();
}

// Forgets the source without calling RemoveUser; the slices go as well, because their data lies in
// that block's memory.
void CInstMemToMemArray::SourceReleased(CMemBlock* block) {
  if (block != m_source) return;
  DeletePrevious();
  m_previous.swap(m_slices);
  DeletePrevious();
  m_source = nullptr;
}

MemArray* CInstMemToMemArray::R2L_GetMemArray(TriggerId, int) { return m_slices.empty() ? nullptr : &m_slices; }

// ---- mip-map builder ----

CInstMemToMipmap::CInstMemToMipmap(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstMemValueBase(typeId, synth, parent, x, y) {
  QueueForRelink();
}

CInstMemToMipmap::~CInstMemToMipmap() {
  if (m_source) m_source->RemoveUser(this);
  for (CMemBlock* block : m_array) delete block;
  ReleasePrevious();
}

// Octaves between a wave's base frequency and 22050 Hz, times the levels per octave, rounded down.
// A length of 1000 gives 44.1 Hz, a ratio of 500, about 8.97 octaves and, at 2 per octave, 17
// levels.
int32_t CInstMemToMipmap::LevelCount(int32_t waveLength, float levelsPerOctave) {
  if (waveLength <= 0) return 0;
  const float perWave = kSampleRate / static_cast<float>(waveLength);
  const float ratio = 22050.0f / perWave;
  const auto logRatio = static_cast<float>(std::log10(static_cast<double>(ratio)));
  const auto logTwo = static_cast<float>(std::log10(2.0));
  const float octaves = logRatio / logTwo;
  const float levels = octaves * levelsPerOctave;
  // Written as a negation so that NaN is refused too; the upper limit keeps the cast within
  // int32_t.
  if (!(levels > 0.0f) || levels >= 2147483520.0f) return 0;
  return static_cast<int32_t>(levels);
}

void CInstMemToMipmap::ReleasePrevious() {
  for (CMemBlock* block : m_previous) delete block;
  m_previous.clear();
  std::vector<float>().swap(m_previousLevels);
}

void CInstMemToMipmap::Rebuild(TriggerId id) {
  using namespace MemMipmapPins::In;
  ReleasePrevious();
  m_previous.swap(m_array);
  // The old blocks point into these floats, so both are parked together; a vector swap leaves the
  // addresses unchanged.
  m_previousLevels.swap(m_levels);
  if (m_source) m_source->RemoveUser(this);
  m_source = MemInputBlock(this, kBlock, id);
  if (!m_source) return;
  const int32_t c = MemInputInt(this, kWaveLength, id);
  const float cutoff = InputFloat(this, kCutoff, id);
  const int32_t order = std::clamp(MemInputInt(this, kOrder, id), 0, kMaxOrder);
  const bool fftMode = MemInputBoolean(this, kFftMode, id);
  const float perOctave = InputFloat(this, kLevelsPerOctave, id);
  const int32_t levels = c > 0 ? LevelCount(c, perOctave) : 0;
  const size_t waveLength = c > 0 ? static_cast<size_t>(c) : 0;
  const size_t waves = waveLength ? m_source->GetSize() / (waveLength * 4) : 0;
  if (levels > 0 && waves > 0) {
    const size_t region = waves * waveLength;
    try {
      // Sized once for all levels, since the blocks made below point into it and growing would
      // leave them dangling. 17 levels of 4 waves with 1000 floats take 68000.
      m_levels.assign(static_cast<size_t>(levels) * region, 0.0f);
      // Smallest power of two that holds a wave: 1000 becomes 1024, padded with zeros.
      size_t fftSize = 1;
      while (fftSize < waveLength) fftSize *= 2;
      std::vector<double> real(fftMode ? fftSize : 0), imaginary(fftMode ? fftSize : 0);
      const auto* source = static_cast<const float*>(m_source->GetData());
      // perOctave cannot be 0 here, because levels would then be 0 as well.
      const float step = 1.0f / perOctave;
      for (int32_t level = 0; level < levels; ++level) {
        const float t = static_cast<float>(level) * step;
        float* start = m_levels.data() + static_cast<size_t>(level) * region;
        std::copy(source, source + region, start);
        if (!fftMode && order > 0) {
          // The cutoff halves per octave: 8000 at t = 0 is 4000 at t = 1.
          const auto p = static_cast<float>(std::pow(2.0, static_cast<double>(t)));
          const double a = std::exp(static_cast<double>(cutoff / p) * -6.28318 / 44100.0);
          const double k = 1.0 - a;
          // The state starts at 0 for a level and runs on across its waves. One order is two
          // low-pass steps in a row.
          double s1[kMaxOrder] = {}, s2[kMaxOrder] = {};
          for (size_t n = 0; n < region; ++n) {
            double x = start[n];
            for (int32_t j = 0; j < order; ++j) {
              s1[j] += (x - s1[j]) * k;
              s2[j] += (s1[j] - s2[j]) * k;
              x = s2[j];
            }
            start[n] = static_cast<float>(x);
          }
        }
        // Picks the bins to clear. For c = 1024 and t = 1, power is 4, s is 767 and z is 129, so
        // bins 129 to 766 and their mirrors go and the partials up to 128 stay.
        const auto power = static_cast<float>(std::pow(2.0, static_cast<double>(t) + 1.0));
        const int32_t s = static_cast<int32_t>((1.0f - 1.0f / power) * static_cast<float>(c)) - 1;
        const int32_t z = (c - s + 1) / 2;
        for (size_t i = 0; i < waves; ++i) {
          float* wave = start + i * waveLength;
          // Wave i of a level lands at index level * waves + i. The block can be made before the
          // FFT, as it points at the floats written below.
          m_array.push_back(new CMemBlock(wave, waveLength * 4, 0));
          if (!fftMode) continue;
          // Clears what the previous wave left behind, including the padding past waveLength.
          std::fill(real.begin(), real.end(), 0.0);
          std::fill(imaginary.begin(), imaginary.end(), 0.0);
          std::copy(wave, wave + waveLength, real.begin());
          ComplexFFT(1, static_cast<int>(fftSize), real.data(), imaginary.data());
          // A real wave's partial lies in a bin and its mirror: both are cleared, or the
          // partial would stay at half its amplitude.
          for (int32_t bin = z; bin < s; ++bin) {
            for (size_t at : {static_cast<size_t>(bin), fftSize - static_cast<size_t>(bin)}) {
              real[at] = 0.0;
              imaginary[at] = 0.0;
            }
          }
          ComplexFFT(-1, static_cast<int>(fftSize), real.data(), imaginary.data());
          for (size_t n = 0; n < waveLength; ++n) wave[n] = static_cast<float>(real[n]);
        }
      }
    } catch (const std::bad_alloc&) {
      // Levels that cannot be held give an empty array.
      for (CMemBlock* block : m_array) delete block;
      m_array.clear();
      std::vector<float>().swap(m_levels);
    }
  }
  m_source->AddUser(this);
}

void CInstMemToMipmap::L2R_TriggerId(TriggerId id, int) {
  Rebuild(id);
  FireMemOutput(this, MemMipmapPins::Out::kArray, id);
  ReleasePrevious();
}

void CInstMemToMipmap::RefreshLinks() {
  CInst::RefreshLinks();
  const TriggerId id = NewTriggerId();
  Rebuild(id);
  FireMemOutput(this, MemMipmapPins::Out::kArray, id);
  ReleasePrevious();
}

void CInstMemToMipmap::UpdateInputType(int i) {
  if (i == MemMipmapPins::In::kBlock && GetInput(i) && GetInput(i)->GetLinkCount() == 0) RefreshLinks();
}

void CInstMemToMipmap::DetachLinks() {
  CInst::DetachLinks();
  if (!m_source) return;
  m_source->RemoveUser(this);
  ReleasePrevious();
  m_previous.swap(m_array);
  m_previousLevels.swap(m_levels);
  ReleasePrevious();
  m_source = nullptr;
}

void CInstMemToMipmap::ReattachLinks() {
  CInst::ReattachLinks();
  RefreshLinks();
}

// The levels are copies, so the array stays usable after its source is gone; just the pointer is
// dropped.
void CInstMemToMipmap::DropMemBlock(CMemBlock* block) {
  if (block == m_source) m_source = nullptr;
}

MemArray* CInstMemToMipmap::R2L_GetMemArray(TriggerId, int) { return m_array.empty() ? nullptr : &m_array; }

CString CInstMemToMipmap::R2L_GetString(TriggerId, int) {
  CString text;
  text.Format("n waves=%d\r\n", static_cast<int>(m_array.size()));
  text += "index\tsize in bytes\r\n";
  for (size_t k = 0; k < m_array.size(); ++k) {
    text.AppendFormat("%d\t\t", static_cast<int>(k));
    if (m_array[k]) text.AppendFormat("%d\t", static_cast<int>(m_array[k]->GetSize()));
    text += "\r\n";
  }
  return text;
}
