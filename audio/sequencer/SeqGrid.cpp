#include "audio/sequencer/SeqGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Minimum spacing of minor grid lines in pixels.
constexpr float kSeqGridMinorPixels = 16.0f;
// Moves the iterator strictly past a line that lies exactly on the grid.
constexpr double kSeqGridEpsilon = 1e-10;

}  // namespace

double SeqGridStep(const SeqGridSettings& s, int32_t id) {
  if (id >= SGI_EighthBeat && id <= SGI_MaxBeats) return 0.125 * std::ldexp(1.0, id);
  if (id >= SGI_FirstBar && id <= SGI_MaxBars && id != SGI_Beat) {
    // n / d beats times 1/8 ... 256; id 16 takes the place of n / d × 2 as a plain beat, so that
    // 17 is one bar (n / d × 4).
    const double perSignature = s.denominator != 0 ? double(s.numerator) / double(s.denominator) : 1.0;
    return perSignature * 0.125 * std::ldexp(1.0, id - SGI_FirstBar);
  }
  return 1.0;
}

int32_t SeqFindGridStep(const SeqGridSettings& s, bool barMode, float minPixels) {
  const int32_t first = barMode ? SGI_FirstBar : SGI_EighthBeat;
  for (int32_t id = first; id <= first + 10; ++id) {
    if (SeqGridStep(s, id) * s.pixelsPerBeat >= minPixels) return id;
  }
  return barMode ? SGI_MaxBars : SGI_MaxBeats;
}

double SeqSnapBeat(const SeqGridSettings& s, double beat, int32_t mode, int32_t id) {
  if (id == SGI_WindowSetting) {
    if (!s.snapOn) return beat;
    id = s.snapGrid;
  }
  if (id == SGI_NoSnap) return beat;
  const double step = SeqGridStep(s, id);
  double units = beat / step;
  switch (mode) {
    case SSM_Nearest: units = std::round(units); break;
    case SSM_Floor: units = std::floor(units); break;
    case SSM_Ceiling: units = std::ceil(units); break;
    default: break;
  }
  return units * step;
}

SeqGridIterator::SeqGridIterator(const SeqGridSettings& settings, double fromBeat, double toBeat)
    : m_settings(settings) {
  m_minor = SeqFindGridStep(m_settings, false, kSeqGridMinorPixels);
  m_major = m_settings.timeMode == 1 ? SGI_Bar : SGI_FourBeats;
  m_main = std::max(m_major, m_minor);
  m_current = SeqSnapBeat(m_settings, fromBeat, SSM_Floor, m_main);
  m_end = SeqSnapBeat(m_settings, toBeat, SSM_Ceiling, m_main);
}

bool SeqGridIterator::Next(bool minorLines) {
  double candidate = SeqSnapBeat(m_settings, m_current + kSeqGridEpsilon, SSM_Ceiling, m_main);
  if (minorLines) {
    candidate = std::min(candidate, SeqSnapBeat(m_settings, m_current + kSeqGridEpsilon, SSM_Ceiling, m_minor));
  }
  // Far out on the timeline a step no longer changes a double: stop rather than repeat the line.
  if (!(candidate > m_current)) return false;
  m_current = candidate;
  return m_current <= m_end;
}

bool SeqGridIterator::IsMinor() const {
  const double units = m_current / SeqGridStep(m_settings, m_main);
  return std::fabs(units - std::round(units)) >= kSeqGridEpsilon;
}

int32_t SeqGridIterator::BarNumber() const {
  return int32_t(std::lround(m_current / SeqGridStep(m_settings, m_major))) + 1;
}
