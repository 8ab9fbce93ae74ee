/*
 * Derives new results from a float array: a section, a rotation, a resampled copy, a version
 * scaled to a peak of 1, and the largest or smallest element with its index. Triggers read the
 * source, store the result in the component and then fire the output. Pulls return the stored
 * result; only the rotation may compute on a pull, when nothing has been computed before. Because
 * the list outputs are handed out by address, a source can turn out to be the component's own
 * result, which the recomputations allow for.
 */
#include "values/arrays/InstFloatArrayReshape.h"

#include <algorithm>
#include <cmath>

#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace SectionIn = ArraySectionPins::In;
namespace ShiftIn = ArrayShiftPins::In;
namespace ResampleIn = ArrayResamplePins::In;
namespace ExtremeOut = ArrayExtremePins::Out;

// The first file version whose normalisation holds its result.
constexpr int kNormRecordVersion = 102;

// Resample modes.
enum : int32_t { kNearest, kLinear, kCubic };

// A float truncated toward zero into an int; NaN gives 0 and values past the range stop at it.
int32_t TruncateToInt(float v) {
  if (std::isnan(v)) return 0;
  // 2147483648 is 2^31, which a float holds exactly, while INT32_MAX has no exact float. Casting a
  // value outside the int range is undefined, so both ends are caught before the cast.
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// --- CInstFloatArraySection --------------------------------------------------------------------

CInstFloatArraySection::CInstFloatArraySection(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstFloatArraySection::RefreshLinks() {
  CInst::RefreshLinks();
  const TriggerId id = NewTriggerId();
  const int32_t length = InputInt(this, SectionIn::kLength, id);
  // Lengths below 1 are stored as 1. A negative start leaves both m_start and the section
  // untouched, so m_start never takes a negative value from the input.
  m_length = length >= 1 ? length : 1;
  const int32_t start = InputInt(this, SectionIn::kStart, id);
  if (start >= 0) {
    m_start = start;
    Recompute(id);
  }
}

void CInstFloatArraySection::L2R_TriggerId(TriggerId id, int i) {
  if (i == SectionIn::kSource) {
    Recompute(id);
  } else if (i == SectionIn::kLength) {
    const int32_t n = InputInt(this, SectionIn::kLength, id);
    if (n == m_length) return;
    m_length = n > 0 ? n : 1;
    Recompute(id);
  } else if (i == SectionIn::kStart) {
    const int32_t n = InputInt(this, SectionIn::kStart, id);
    // A negative start is ignored here too, because Recompute casts m_start to an unsigned type.
    if (n == m_start || n < 0) return;
    m_start = n;
    Recompute(id);
  }
}

void CInstFloatArraySection::Recompute(TriggerId id) {
  const FloatArray* source = InputFloatArray(this, SectionIn::kSource, id);
  FloatArray section;
  if (source == &m_section) source = nullptr;  // its own (emptied) section counts as missing
  m_section.clear();
  // A missing source or a start past its end leaves the section empty, and the output does not
  // fire.
  if (!source || static_cast<size_t>(m_start) >= source->size()) return;
  const size_t start = static_cast<size_t>(m_start);
  // With 10 elements, start 7 and length 5 the end is min(12, 10) = 10, so the section has 3
  // elements. Two non-negative 32-bit ints cannot overflow the unsigned sum.
  const size_t end = std::min(start + static_cast<size_t>(m_length), source->size());
  if (!TryGrow([&] { m_section.assign(source->begin() + static_cast<std::ptrdiff_t>(start),
                                      source->begin() + static_cast<std::ptrdiff_t>(end)); }))
    return;
  RefreshTriggerId(&id);
  FireOutput(this, ArraySectionPins::Out::kSection, id);
}

FloatArray* CInstFloatArraySection::R2L_GetFloatArray(TriggerId, int) { return &m_section; }

// --- CInstFloatArrayShift ----------------------------------------------------------------------

CInstFloatArrayShift::CInstFloatArrayShift(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstFloatArrayShift::L2R_TriggerId(TriggerId id, int i) {
  // Changes at the source or shift inputs have no effect until the trigger input fires.
  if (i != ShiftIn::kTrigger) return;
  Recompute(id);
  RefreshTriggerId(&id);
  // The id is stored after RefreshTriggerId, which receives its address and may change it. Storing
  // it also stops the next pull from computing again.
  m_lastTriggerId = id;
  FireOutput(this, ArrayShiftPins::Out::kShifted, id);
}

void CInstFloatArrayShift::Recompute(TriggerId id) {
  const FloatArray* source = InputFloatArray(this, ShiftIn::kSource, id);
  int64_t k = InputInt(this, ShiftIn::kShift, id);
  FloatArray shifted;
  if (source && !source->empty()) {
    const int64_t n = static_cast<int64_t>(source->size());
    // The remainder takes the sign of k, so negative shifts are brought into 0 to n - 1: with n =
    // 5, a shift of -7 gives -2 and then 3.
    k %= n;
    if (k < 0) k += n;
    if (!TryGrow([&] { shifted.resize(source->size()); })) return;
    // Element i of the source lands at (i + k) mod n.
    std::rotate_copy(source->begin(), source->end() - k, source->end(), shifted.begin());
  }
  // The result was built apart from m_shifted, so the source may be this very list. A missing or
  // empty source gives an empty result, whereas a failed allocation returned earlier and kept the
  // old one.
  m_shifted.swap(shifted);
}

FloatArray* CInstFloatArrayShift::R2L_GetFloatArray(TriggerId id, int) {
  if (m_lastTriggerId == -2) {
    // The id is set before the source is read, so a pull that loops back here returns the current
    // list instead of recursing.
    m_lastTriggerId = id;
    Recompute(id);
  }
  return &m_shifted;
}

// --- CInstFloatArrayResample -------------------------------------------------------------------

CInstFloatArrayResample::CInstFloatArrayResample(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstFloatArrayResample::RefreshLinks() {
  CInst::RefreshLinks();
  Recompute(NewTriggerId());
}

void CInstFloatArrayResample::L2R_TriggerId(TriggerId id, int i) {
  // Sizes and modes are limited here just as in Recompute, so an input that is limited to the
  // stored value causes no work: a mode of 7 equals a stored 2.
  bool changed = false;
  switch (i) {
    case ResampleIn::kSource: changed = true; break;
    case ResampleIn::kSize: changed = std::max(InputInt(this, ResampleIn::kSize, id), 0) != m_size; break;
    case ResampleIn::kMode: changed = std::clamp(InputInt(this, ResampleIn::kMode, id), 0, 2) != m_mode; break;
    case ResampleIn::kWrap: changed = InputBoolean(this, ResampleIn::kWrap, id) != m_wrap; break;
    default: break;
  }
  if (changed) Recompute(id);
}

void CInstFloatArrayResample::Recompute(TriggerId id) {
  const FloatArray* input = InputFloatArray(this, ResampleIn::kSource, id);
  m_size = std::max(InputInt(this, ResampleIn::kSize, id), 0);
  m_mode = std::clamp(InputInt(this, ResampleIn::kMode, id), 0, 2);
  m_wrap = InputBoolean(this, ResampleIn::kWrap, id);
  // The source may be this component's own list: work from a copy.
  FloatArray s;
  if (input && !TryGrow([&] { s = *input; })) input = nullptr;
  m_resampled.clear();
  // A missing source or a size of 0 leaves an empty result without firing. An empty source with a
  // positive size gives zeros and does fire.
  if (!input || m_size == 0) return;
  if (!TryGrow([&] { m_resampled.assign(static_cast<size_t>(m_size), 0.0f); })) return;
  const int64_t v = static_cast<int64_t>(s.size());
  if (v >= 1) {
    m_resampled[0] = s[0];
    const int64_t w = m_wrap ? 1 : 0;
    // Without wrapping the positions run from the first to the last element: 5 elements into 9
    // give 4 / 8 = 0.5. With wrapping they cover the whole cycle: 4 elements into 8 also give 0.5,
    // and the last position, 3.5, lies between the last and first elements. Size 1 without
    // wrapping divides by zero, but the loop then never uses the step.
    const float step = static_cast<float>(v - 1 + w) / static_cast<float>(m_size - 1 + w);
    float p = step;
    for (size_t k = 1; k < m_resampled.size(); ++k, p += step) {
      float element = 0.0f;
      if (m_mode == kNearest) {
        // Positions halfway between two elements go to the later one. The remainder keeps the
        // index in range when p + 0.5 or accumulated rounding reaches v.
        element = s[static_cast<size_t>(static_cast<int64_t>(p + 0.5f) % v)];
      } else if (m_mode == kLinear) {
        const int64_t e = static_cast<int64_t>(p);
        const float a = s[static_cast<size_t>(e % v)];
        // At p = 2.25 this takes element 2 plus a quarter of the difference to element 3. When p
        // lands exactly on the last element, the neighbour wraps to element 0 but has weight 0.
        element = (s[static_cast<size_t>((e + 1) % v)] - a) * (p - static_cast<float>(e)) + a;
      } else {
        const int64_t i = static_cast<int64_t>(p);
        const float t = p - static_cast<float>(i);
        auto at = [&](int64_t j) { return s[static_cast<size_t>(j)]; };
        float p0, p1, p2, p3;
        if (m_wrap) {
          // The case i = 0 is separate because -1 % v is -1 in C++, not v - 1.
          p0 = i == 0 ? at(v - 1) : at((i - 1) % v);
          p1 = at(i % v);
          p2 = at((i + 1) % v);
          p3 = at((i + 2) % v);
        } else {
          // Without wrapping, neighbours beyond either end repeat the end element.
          p0 = at(std::clamp<int64_t>(i - 1, 0, v - 1));
          p1 = at(std::min(i, v - 1));
          p2 = at(std::min(i + 1, v - 1));
          p3 = at(std::min(i + 2, v - 1));
        }
        // A Catmull-Rom cubic in nested form, which passes through p1 at t = 0 and p2 at t = 1. It
        // can overshoot its neighbours: 0, 1, 1, 0 at t = 0.5 gives 1.125.
        element = ((2.0f * p2 + p0 - (5.0f * p1 + p3) * 0.5f + ((p1 - p2) * 3.0f - p0 + p3) * 0.5f * t) * t +
                   (p2 - p0) * 0.5f) * t + p1;
      }
      m_resampled[k] = element;
    }
  }
  RefreshTriggerId(&id);
  FireOutput(this, ArrayResamplePins::Out::kResampled, id);
}

FloatArray* CInstFloatArrayResample::R2L_GetFloatArray(TriggerId, int) { return &m_resampled; }

// --- CInstFloatArrayNorm -----------------------------------------------------------------------

CInstFloatArrayNorm::CInstFloatArrayNorm(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstFloatArrayNorm::LoadState(CArchive& ar, int version) {
  // Archives before this version hold no list, so nothing may be read from them. The result is
  // computed in RefreshLinks instead, once the base class has refreshed the links that supply the
  // source.
  if (version < kNormRecordVersion) {
    m_recomputeAfterLoad = true;
    return;
  }
  LoadFloatList(ar, m_normalised);
}

void CInstFloatArrayNorm::SaveState(CArchive& ar) { SaveFloatList(ar, m_normalised); }

void CInstFloatArrayNorm::RefreshLinks() {
  CInst::RefreshLinks();
  // This recompute fires no output, and the flag stays set, so later relinks compute again as
  // well.
  if (m_recomputeAfterLoad) Recompute(NewTriggerId());
}

void CInstFloatArrayNorm::L2R_TriggerId(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_lastTriggerId)) return;
  Recompute(id);
  RefreshTriggerId(&id);
  m_lastTriggerId = id;
  FireOutput(this, ArrayNormPins::Out::kNormalised, id);
}

void CInstFloatArrayNorm::Recompute(TriggerId id) {
  const FloatArray* input = InputFloatArray(this, ArrayNormPins::In::kSource, id);
  FloatArray result;
  // A missing or empty source, or a failed allocation, leaves the result empty, and that empty
  // list replaces the old one.
  if (input && !input->empty() && TryGrow([&] { result.assign(input->size(), 0.0f); })) {
    const FloatArray& s = *input;
    float largest = s[0];
    float smallest = s[0];
    for (float x : s) {
      if (x > largest) largest = x;
      if (x < smallest) smallest = x;
    }
    const float high = std::fabs(largest);
    const float low = std::fabs(smallest);
    // The peak is the larger magnitude of the two extremes: for 0.5, -2, 1 it is 2, giving 0.25,
    // -1, 0.5. If the peak is 0 the result stays all zeros at the source's length, which avoids
    // dividing by zero.
    const float peak = low > high ? low : high;
    if (peak != 0.0f) {
      const float scale = 1.0f / peak;
      for (size_t k = 0; k < s.size(); ++k) result[k] = s[k] * scale;
    }
  }
  // Swapping only at the end keeps the source intact while it is read, even if it is m_normalised
  // itself.
  m_normalised.swap(result);
}

FloatArray* CInstFloatArrayNorm::R2L_GetFloatArray(TriggerId, int) { return &m_normalised; }

// --- Max and min -------------------------------------------------------------------------------

template <bool kMax>
TInstFloatArrayExtreme<kMax>::TInstFloatArrayExtreme(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

template <bool kMax>
void TInstFloatArrayExtreme<kMax>::L2R_TriggerId(TriggerId id, int) {
  // An empty or missing source reports index 0 and value 0, and both outputs still fire.
  m_index = 0;
  m_value = 0.0f;
  const FloatArray* source = InputFloatArray(this, ArrayExtremePins::In::kSource, id);
  if (source && !source->empty()) {
    m_value = (*source)[0];
    for (size_t k = 1; k < source->size(); ++k) {
      const float x = (*source)[k];
      // The strict comparison keeps the first of equal elements: the maximum of 1, 3, 3 has index
      // 1.
      if (kMax ? x > m_value : x < m_value) {
        m_value = x;
        m_index = static_cast<int32_t>(k);
      }
    }
  }
  RefreshTriggerId(&id);
  // Both results are complete before either output fires, so a receiver of the index can already
  // pull the matching value.
  FireOutput(this, ExtremeOut::kIndex, id);
  FireOutput(this, ExtremeOut::kValue, id);
}

template <bool kMax>
int32_t TInstFloatArrayExtreme<kMax>::R2L_GetInt(TriggerId, int i) {
  if (i == ExtremeOut::kIndex) return m_index;
  // As an int the value loses its fraction: -2.7 is reported as -2.
  if (i == ExtremeOut::kValue) return TruncateToInt(m_value);
  return 0;
}

template <bool kMax>
float TInstFloatArrayExtreme<kMax>::R2L_GetFloat(TriggerId, int i) {
  // Indexes above 2^24 may be rounded as floats; the int form stays exact.
  if (i == ExtremeOut::kIndex) return static_cast<float>(m_index);
  if (i == ExtremeOut::kValue) return m_value;
  return 0.0f;
}

// The member templates are defined in this source file, so both variants are instantiated here for
// other files to link against.
template class TInstFloatArrayExtreme<true>;
template class TInstFloatArrayExtreme<false>;

