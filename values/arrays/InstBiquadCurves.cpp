/*
 * Computes the power or phase response of a biquad filter at evenly or logarithmically spaced
 * frequencies. Triggers and pulls lead to the virtual Recompute, which reads the inputs and hands
 * Fill a function of the angle w; Fill chooses the frequencies and stores one value per point in
 * m_curve. Pulls return the address of that one list, so a receiver that keeps the pointer sees
 * its contents change at the next recompute.
 */
#include "values/arrays/InstBiquadCurves.h"

#include <cmath>

#include "platform/base/StringTable.h"
#include "platform/mfc/Locks.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace BiquadIn = BiquadPins::In;

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

CInstBiquadCurve::CInstBiquadCurve(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

bool CInstBiquadCurve::TriggerOnLinkChange(int) { return false; }

void CInstBiquadCurve::L2R_TriggerId(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_lastTriggerId)) return;
  Recompute(id);
  FireOutput(this, BiquadPins::Out::kCurve, id);
}

FloatArray* CInstBiquadCurve::R2L_GetFloatArray(TriggerId id, int) {
  // While the id is still -2 a pull has to compute the curve itself. The id is recorded before the
  // inputs are read, so a pull that comes back here meanwhile gets the list as it stands instead
  // of starting again.
  if (m_lastTriggerId == -2) {
    m_lastTriggerId = id;
    m_lastPullId = id;
    Recompute(id);
  } else if (id != m_lastPullId) {
    m_lastPullId = id;
    // Outside a multi-link send a later pull returns the stored curve without reading the inputs
    // again.
    if (UpdateIfChanged(id, m_lastTriggerId) && IsInMultiLinkSend()) Recompute(id);
  }
  return &m_curve;
}

CInstBiquadCurve::Inputs CInstBiquadCurve::ReadCoefficients(TriggerId id) {
  Inputs in{};
  in.a0 = InputFloat(this, BiquadIn::kA0, id);
  in.a1 = InputFloat(this, BiquadIn::kA1, id);
  in.a2 = InputFloat(this, BiquadIn::kA2, id);
  in.b0 = InputFloat(this, BiquadIn::kB0, id);
  in.b1 = InputFloat(this, BiquadIn::kB1, id);
  in.b2 = InputFloat(this, BiquadIn::kB2, id);
  in.start = InputFloat(this, BiquadIn::kStartFrequency, id);
  in.end = InputFloat(this, BiquadIn::kEndFrequency, id);
  in.sampleRate = InputFloat(this, BiquadIn::kSampleRate, id);
  in.points = InputInt(this, BiquadIn::kPoints, id);
  return in;
}

template <typename Point>
void CInstBiquadCurve::Fill(const Inputs& in, Point&& point) {
  // With 0 points these divisions give infinity or NaN, which are dropped by the return below
  // before any use.
  const double linearStep = (in.end - in.start) / in.points;
  const double logStart = std::log10(in.start);
  const double logStep = (std::log10(in.end) - logStart) / in.points;
  // Clearing first means that a point count below 1 or a failed reservation leaves an empty curve,
  // not the previous one.
  m_curve.clear();
  if (in.points < 1) return;
  if (!TryGrow([&] { m_curve.reserve(static_cast<size_t>(in.points)); })) return;
  // From 100 to 1000 in 10 points the linear step is 90, giving 100, 190 and so on up to 910.
  // Logarithmic spacing from 10 to 1000 in 4 points gives 10, 31.6, 100 and 316.
  for (int32_t i = 0; i < in.points; ++i) {
    // The last point lies one step below the end frequency.
    const double f = in.logarithmic ? std::pow(10.0, logStart + i * logStep) : in.start + i * linearStep;
    const double w = f * kTwoPi / in.sampleRate;
    m_curve.push_back(static_cast<float>(point(w)));
  }
}

// --- CInstBiquadFreq ---------------------------------------------------------------------------

void CInstBiquadFreq::Recompute(TriggerId id) {
  // The inputs are read before the lock is taken, so the audio thread waits only for the filling.
  Inputs in = ReadCoefficients(id);
  const bool decibels = InputBoolean(this, BiquadIn::kDecibels, id);
  in.logarithmic = InputBoolean(this, BiquadIn::kLogarithmic, id);
  // The curve is rebuilt while the audio thread is held off.
  const bool locked = GetSynth() != nullptr;
  if (locked) AudioLock().Lock();
  Fill(in, [&](double w) {
    const double c1 = std::cos(w);
    const double c2 = std::cos(2.0 * w);
    // This is the squared magnitude of a0 + a1·z^-1 + a2·z^-2 on the unit circle, expanded into
    // cosines; a0 need not be 1. At w = 0 it equals (a0 + a1 + a2)².
    const double d = in.a0 * in.a0 + in.a1 * in.a1 + in.a2 * in.a2 + 2.0 * in.a1 * (in.a0 + in.a2) * c1 +
                     2.0 * in.a0 * in.a2 * c2;
    const double p = (in.b0 * in.b0 + in.b1 * in.b1 + in.b2 * in.b2 + 2.0 * in.b1 * (in.b0 + in.b2) * c1 +
                      2.0 * in.b0 * in.b2 * c2) / d;
    // The ratio is already a squared magnitude, hence the factor 10 and not 20: 0.25 gives about
    // -6 dB, and 0 gives minus infinity.
    return decibels ? 10.0 * std::log10(p) : p;
  });
  if (locked) AudioLock().Unlock();
}

// --- CInstBiquadPhase --------------------------------------------------------------------------

void CInstBiquadPhase::Recompute(TriggerId id) {
  Inputs in = ReadCoefficients(id);
  in.logarithmic = InputBoolean(this, BiquadIn::kPhaseLogarithmic, id);
  Fill(in, [&](double w) {
    const double c1 = std::cos(w);
    const double c2 = std::cos(2.0 * w);
    const double d = in.a0 * in.a0 + in.a1 * in.a1 + in.a2 * in.a2 + 2.0 * in.a1 * (in.a0 + in.a2) * c1 +
                     2.0 * in.a0 * in.a2 * c2;
    // r is the real part of H and s below is the negated imaginary part, both from multiplying by
    // the conjugate of the denominator. With b0 = a0 = 1 and the other coefficients 0, r is 1 and
    // s is 0, so the stored angle is pi/2.
    const double r = ((in.b1 * (in.a0 + in.a2) + in.a1 * (in.b0 + in.b2)) * c1 + in.b0 * in.a0 + in.b1 * in.a1 +
                      in.b2 * in.a2 + (in.b2 * in.a0 + in.b0 * in.a2) * c2) / d;
    const double s = std::sin(w) * (2.0 * (in.b2 * in.a0 - in.b0 * in.a2) * c1 + in.b1 * in.a0 - in.b0 * in.a1 +
                                    in.b2 * in.a1 - in.b1 * in.a2) / d;
    // The angle whose sine has the sign of R: stored schematics rely on this form.
    return std::atan2(r, s);
  });
}
