#pragma once
// The one- and two-input float components. Negation and reciprocal are pure operators; the
// logarithm, the trigonometric and hyperbolic family and power compute when triggered and hold the
// value, each with its own rule for when a pull computes again; the pitch converter computes on
// every pull and fires when its engine's sample rate changes. Functions run in double precision on
// the widened input and the result is narrowed to float.
#include "engine/core/Listeners.h"
#include "values/logic/InstPureOperator.h"

namespace FloatUnaryPins {
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kResult }; }
}
namespace FloatPowPins {
namespace In { enum : int { kExponent, kBase }; }
namespace Out { enum : int { kResult }; }
}
namespace PitchToFreqPins {
namespace In { enum : int { kPitch }; }
namespace Out { enum : int { kFrequency }; }
}

namespace FloatOps {
float Negate(float x);      // 0 for either zero, so -0 never leaves it
float Reciprocal(float x);  // the largest float for either zero
float Log10(float x);       // 0 for x <= 0; NaN stays NaN
// The function of a trigonometric or hyperbolic type id (410 to 418); 0 for other ids.
float Maths(int typeId, float x);
// Frequency in cycles per sample of a pitch (57 = 440 Hz) at a sample rate.
float PitchToFrequency(float pitch, float sampleRate);
}  // namespace FloatOps

class CInstFloatInv : public CInstPureOperator {
 public:
  CInstFloatInv(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  float R2L_GetFloat(TriggerId id, int o) override;
};

class CInstFloatInvert : public CInstPureOperator {
 public:
  CInstFloatInvert(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  float R2L_GetFloat(TriggerId id, int o) override;
};

// Base-10 logarithm: computed by triggers only, and by the first pull.
class CInstFloatLog : public CInst {
 public:
  CInstFloatLog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void UpdateInputType(int i) override;

 private:
  void Compute(TriggerId id);
  TriggerId m_lastTriggerId = -2;  // -2: never computed
  float m_value = 0.0f;
};

// Sine to hyperbolic tangent by type id (410 to 418; the old id 39 is made as 412). A pull with
// the id of the last trigger answers the held value; any other pull computes again.
class CInstFloatMaths : public CInst {
 public:
  CInstFloatMaths(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void UpdateInputType(int i) override;

 private:
  void Compute(TriggerId id);
  TriggerId m_lastTriggerId = -2;
  float m_value = 0.0f;
};

// pow(base, exponent), base on input 1. A pull computes again only while the engine sends one
// trigger over several links and the pull's id is new.
class CInstFloatPow : public CInst {
 public:
  CInstFloatPow(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int o) override;

 private:
  void Compute(TriggerId id);
  TriggerId m_lastTriggerId = -2;
  TriggerId m_lastAskedId = -1;
  float m_value = 0.0f;
};

// Listens to its engine's sample rate while it is in the schematic.
class CInstFloatPitchToFreq : public CInst, public ISampleRateListener {
 public:
  CInstFloatPitchToFreq(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstFloatPitchToFreq() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void OnRemove() override;
  void OnInsert() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnSampleRateChanged() override;

 private:
  void Listen();
};
