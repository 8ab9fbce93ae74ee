/*
 * Runs float arrays through a complex FFT or its inverse, converts between rectangular and polar
 * form, and turns values into decibels. A trigger at the transform or convert input pulls both
 * arrays as zero-padded copies, works on those copies in place, swaps them into the two lists kept
 * by the shared base class and then fires the outputs. Pulls only hand out the stored lists and
 * compute nothing. When memory runs out, the work is dropped before the swap, so the previous
 * results stay and nothing fires.
 */
#include "values/arrays/InstFloatArrayTransforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/PrimitivePins.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatArrayFFT.h"
#include "values/support/FloatListSupport.h"

namespace {

// Copies of the two array inputs (missing arrays count as empty), both padded with 0 to the longer
// length.
void ReadPaddedPair(CInst* inst, TriggerId id, int firstInput, int secondInput, FloatArray& first,
                    FloatArray& second) {
  // These are copies because the callers overwrite them with results, which must not reach the
  // arrays of the connected components.
  first = CopyInputFloatArray(inst, firstInput, id);
  second = CopyInputFloatArray(inst, secondInput, id);
  // With 5 real and 3 imaginary values both lists end up 5 long, so callers can index both by the
  // length of either one.
  const size_t length = std::max(first.size(), second.size());
  first.resize(length, 0.0f);
  second.resize(length, 0.0f);
}

// The FFT and IFFT trigger: transforms the largest power-of-two head of the padded inputs; the
// elements past it keep their input values. Nothing happens when both inputs are empty.
void Transform(CInst* inst, int16_t direction, TriggerId id, FloatArray& outReal, FloatArray& outImaginary) {
  FloatArray real;
  FloatArray imaginary;
  const bool read =
      TryGrow([&] { ReadPaddedPair(inst, id, FourierPins::In::kReal, FourierPins::In::kImaginary, real, imaginary); });
  if (!read) return;
  // For example, 6 elements give n = 4: elements 0 to 3 are transformed, while 4 and 5 pass
  // through as read. The clamp comes before the narrowing cast, which would otherwise drop the
  // high bits of a very large length.
  const size_t length = real.size();
  // The transform length fits an int: arrays of 2^31 floats and more transform their first 2^30.
  const uint32_t n = FloorPowerOfTwo(static_cast<uint32_t>(std::min<size_t>(length, 0x7FFFFFFF)));
  if (n == 0) return;
  std::vector<double> re;
  std::vector<double> im;
  if (!TryGrow([&] {
        re.assign(real.begin(), real.begin() + n);
        im.assign(imaginary.begin(), imaginary.begin() + n);
      }))
    return;
  // The transform works in place on double copies of the first n elements. Only the results are
  // rounded back to float.
  ComplexFFT(direction, static_cast<int>(n), re.data(), im.data());
  for (uint32_t k = 0; k < n; ++k) {
    real[k] = static_cast<float>(re[k]);
    imaginary[k] = static_cast<float>(im[k]);
  }
  // Both lists are replaced before the first output fires, so a component that pulls either output
  // in response finds a matching pair.
  outReal.swap(real);
  outImaginary.swap(imaginary);
  // Each output fires with its own new id here, whereas the magnitude and phase conversions send
  // one refreshed id through both outputs.
  FireOutput(inst, FourierPins::Out::kReal, inst->NewTriggerId());
  FireOutput(inst, FourierPins::Out::kImaginary, inst->NewTriggerId());
}

}  // namespace

// Defines a constructor that only forwards to CInst, narrowing the type id and the position to 16
// bits. The four transform and conversion classes inherit the one generated for
// CInstFloatArrayPair.
#define TW_INST_CONSTRUCTOR(Class)                                                                       \
  Class::Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)                             \
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// --- CInstFloatArrayPair -----------------------------------------------------------------------

TW_INST_CONSTRUCTOR(CInstFloatArrayPair)

void CInstFloatArrayPair::LoadState(CArchive& ar, int) {
  // Both lists are emptied before reading. The read order, first list then second, must match
  // SaveState, because the record has no marker between them.
  m_first.clear();
  m_second.clear();
  LoadFloatList(ar, m_first);
  LoadFloatList(ar, m_second);
}

void CInstFloatArrayPair::SaveState(CArchive& ar) {
  SaveFloatList(ar, m_first);
  SaveFloatList(ar, m_second);
}

// --- CInstFloatArrayFFT ------------------------------------------------------------------------

void CInstFloatArrayFFT::L2R_TriggerId(TriggerId id, int i) {
  // Only the transform input starts work; triggers at the two array inputs are ignored, and the
  // arrays are read when the transform runs.
  if (i == FourierPins::In::kTransform) Transform(this, 1, id, m_first, m_second);
}

// Any index other than the imaginary output yields the real part. The caller receives a pointer to
// the component's own list, not a copy.
FloatArray* CInstFloatArrayFFT::R2L_GetFloatArray(TriggerId, int i) {
  return i == FourierPins::Out::kImaginary ? &m_second : &m_first;
}

// --- CInstFloatArrayIFFT -----------------------------------------------------------------------

void CInstFloatArrayIFFT::L2R_TriggerId(TriggerId id, int i) {
  if (i == FourierPins::In::kTransform) Transform(this, -1, id, m_first, m_second);
}

FloatArray* CInstFloatArrayIFFT::R2L_GetFloatArray(TriggerId, int i) {
  return i == FourierPins::Out::kImaginary ? &m_second : &m_first;
}

// --- CInstFloatArrayToMagPhase -----------------------------------------------------------------

void CInstFloatArrayToMagPhase::L2R_TriggerId(TriggerId id, int i) {
  if (i != ToMagPhasePins::In::kConvert) return;
  FloatArray real;
  FloatArray imaginary;
  const bool read = TryGrow(
      [&] { ReadPaddedPair(this, id, ToMagPhasePins::In::kReal, ToMagPhasePins::In::kImaginary, real, imaginary); });
  if (!read) return;
  // The inputs' copies become the outputs: magnitude over the real part, phase over the imaginary.
  for (size_t k = 0; k < real.size(); ++k) {
    // Both parts are read out first, since the next two lines overwrite them. For 3 and 4 the
    // magnitude is 5 and the phase about 0.927. atan2 uses the signs of both parts to pick the
    // quadrant, which a plain quotient would lose.
    const float re = real[k];
    const float im = imaginary[k];
    real[k] = std::hypot(re, im);
    imaginary[k] = static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
  }
  m_first.swap(real);
  m_second.swap(imaginary);
  // One refreshed id serves both outputs. Two empty inputs also get here: the loop does nothing,
  // the stored lists become empty and the outputs still fire, unlike the FFT, which returns early.
  RefreshTriggerId(&id);
  FireOutput(this, ToMagPhasePins::Out::kMagnitude, id);
  FireOutput(this, ToMagPhasePins::Out::kPhase, id);
}

FloatArray* CInstFloatArrayToMagPhase::R2L_GetFloatArray(TriggerId, int i) {
  return i == ToMagPhasePins::Out::kMagnitude ? &m_first : &m_second;
}

// --- CInstFloatArrayFromMagPhase ---------------------------------------------------------------

void CInstFloatArrayFromMagPhase::L2R_TriggerId(TriggerId id, int i) {
  if (i != FromMagPhasePins::In::kConvert) return;
  FloatArray magnitude;
  FloatArray phase;
  const bool read = TryGrow([&] {
    ReadPaddedPair(this, id, FromMagPhasePins::In::kMagnitude, FromMagPhasePins::In::kPhase, magnitude, phase);
  });
  if (!read) return;
  // The inputs' copies become the outputs: real part over the magnitude, imaginary over the phase.
  for (size_t k = 0; k < magnitude.size(); ++k) {
    // Magnitude and angle are saved before their slots are reused. Magnitude 2 with phase pi/2
    // gives a real part near 0 and an imaginary part of 2.
    const float m = magnitude[k];
    const double angle = static_cast<double>(phase[k]);
    magnitude[k] = static_cast<float>(std::cos(angle)) * m;
    phase[k] = static_cast<float>(std::sin(angle)) * m;
  }
  m_first.swap(magnitude);
  m_second.swap(phase);
  RefreshTriggerId(&id);
  FireOutput(this, FromMagPhasePins::Out::kReal, id);
  FireOutput(this, FromMagPhasePins::Out::kImaginary, id);
}

FloatArray* CInstFloatArrayFromMagPhase::R2L_GetFloatArray(TriggerId, int i) {
  return i == FromMagPhasePins::Out::kReal ? &m_first : &m_second;
}

// --- CInstFloatArrayDecibel --------------------------------------------------------------------

TW_INST_CONSTRUCTOR(CInstFloatArrayDecibel)

void CInstFloatArrayDecibel::L2R_TriggerId(TriggerId, int) {
  // A trigger at any input recomputes, and the source is read under a new id rather than the
  // received one. A missing array empties the result and still fires the output.
  const FloatArray* values = InputFloatArray(this, FloatArrayDecibelPins::In::kValues, NewTriggerId());
  if (!values) {
    m_decibels.clear();
  } else {
    // ln 10 is rounded to float before its inverse is taken; each product is a float product.
    const float inverseLn10 = 1.0f / static_cast<float>(std::log(10.0));
    // The result is built in a separate list, so running out of memory keeps the old decibels and
    // fires nothing.
    FloatArray decibels;
    if (!TryGrow([&] { decibels.resize(values->size()); })) return;
    // ln x * 20 / ln 10 equals 20 log10 x: 1 gives 0 and 10 gives about 20. Zero gives minus
    // infinity and negative values give NaN, and both are passed on unchanged.
    for (size_t k = 0; k < values->size(); ++k)
      decibels[k] = static_cast<float>(std::log(static_cast<double>((*values)[k]))) * 20.0f * inverseLn10;
    m_decibels.swap(decibels);
  }
  FireOutput(this, FloatArrayDecibelPins::Out::kDecibels, NewTriggerId());
}

FloatArray* CInstFloatArrayDecibel::R2L_GetFloatArray(TriggerId, int) { return &m_decibels; }

#undef TW_INST_CONSTRUCTOR
