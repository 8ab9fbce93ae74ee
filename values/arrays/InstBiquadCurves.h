#pragma once
// Frequency response curves of a biquad filter from its six coefficients, as float arrays for
// drawing: the power response (optionally in decibels) and a phase curve. Both compute lazily,
// on a trigger or on a pull, and store nothing.
#include "engine/component/Inst.h"

// 356 CInstBiquadFreq, 357 CInstBiquadPhase (the phase curve has no input 11 and its input 10 is
// the logarithmic spacing)
namespace BiquadPins {
namespace In {
enum : int {
  kB0, kB1, kB2, kA0, kA1, kA2, kStartFrequency, kEndFrequency, kPoints, kSampleRate,
  kDecibels,     // power curve only
  kLogarithmic,  // power curve; the phase curve's input 10
  kPhaseLogarithmic = kDecibels,
};
}
namespace Out { enum : int { kCurve }; }
}  // namespace BiquadPins

class CInstBiquadCurve : public CInst {
 public:
  CInstBiquadCurve(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

  const FloatArray& GetCurve() const { return m_curve; }

 protected:
  struct Inputs {
    double b0, b1, b2, a0, a1, a2, start, end, sampleRate;
    int32_t points;
    bool logarithmic;
  };
  // Reads the inputs with the id in the order 3, 4, 5, 0, 1, 2, 6, 7, 9, 8, then the Boolean ones.
  Inputs ReadCoefficients(TriggerId id);
  // Fills the curve with the points of the inputs; point(in, w) gives the value at angle w.
  template <typename Point>
  void Fill(const Inputs& in, Point&& point);
  virtual void Recompute(TriggerId id) = 0;

  FloatArray m_curve;

 private:
  TriggerId m_lastTriggerId = -2;  // -2: nothing computed yet
  TriggerId m_lastPullId = -1;
};

// Inputs: b0, b1, b2, a0, a1, a2, start and end frequency, number of points, sample rate,
// Boolean decibels, Boolean logarithmic spacing. Output: 0 FloatArray |H|² or 10·log10 |H|².
// Computed under the engine's audio lock.
class CInstBiquadFreq : public CInstBiquadCurve {
 public:
  using CInstBiquadCurve::CInstBiquadCurve;

 private:
  void Recompute(TriggerId id) override;
};

// Inputs as the power curve without decibels; input 10 is the logarithmic spacing.
// Output: 0 FloatArray phase in radians.
class CInstBiquadPhase : public CInstBiquadCurve {
 public:
  using CInstBiquadCurve::CInstBiquadCurve;

 private:
  void Recompute(TriggerId id) override;
};
