/*
 * Computes float functions for components that are pulled for a result or triggered to recompute
 * it. The sign and reciprocal operators work out their answer at the moment of the pull. The
 * logarithm, the trigonometric group and the power keep it in m_value beside m_lastTriggerId: a
 * trigger computes first and then fires, and a pull decides from the ids whether the stored value
 * still serves. The pitch converter stores no result, but its answer depends on the sample rate,
 * so it registers as a listener and fires when the rate changes.
 */
#include "values/logic/InstFloatOps.h"

#include <cfloat>
#include <cmath>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace FloatOps {

// Either zero gives +0; plain negation would turn 0 into -0, which printf shows with a minus sign.
float Negate(float x) { return x == 0.0f ? 0.0f : -x; }

// Zero of either sign gives the largest float, where the division would give an infinity.
float Reciprocal(float x) { return x == 0.0f ? FLT_MAX : 1.0f / x; }

// Zero and negative inputs give 0, the same as an input of 1; 1000 gives 3.
float Log10(float x) { return x <= 0.0f ? 0.0f : static_cast<float>(std::log10(static_cast<double>(x))); }

// Works in double and narrows at the end; angles are in radians.
float Maths(int typeId, float x) {
  const double v = x;
  // asin and acos are defined from -1 to 1; outside that, as for 1.5, a 0 replaces the NaN they
  // would return.
  const bool inDomain = v >= -1.0 && v <= 1.0;  // false for NaN
  switch (typeId) {
    case 410: return static_cast<float>(std::sin(v));
    case 411: return static_cast<float>(std::cos(v));
    case 412: return static_cast<float>(std::tan(v));
    case 413: return inDomain ? static_cast<float>(std::asin(v)) : 0.0f;
    case 414: return inDomain ? static_cast<float>(std::acos(v)) : 0.0f;
    case 415: return static_cast<float>(std::atan(v));
    case 416: return static_cast<float>(std::sinh(v));
    case 417: return static_cast<float>(std::cosh(v));
    case 418: return static_cast<float>(std::tanh(v));
    default: return 0.0f;
  }
}

// Pitch 57 is 440 Hz and 12 steps double it. Dividing by the rate gives cycles per sample: pitch
// 69 at 44100 is 880 / 44100, about 0.01995.
float PitchToFrequency(float pitch, float sampleRate) {
  const float octaves = (pitch - 57.0f) / 12.0f;
  const float factor = static_cast<float>(std::pow(2.0, static_cast<double>(octaves)));
  return factor * 440.0f / sampleRate;
}

}  // namespace FloatOps

namespace FloatOpsImpl {

// The two bounds must agree with the cases in FloatOps::Maths and with the runs of nine string ids
// used for name and help.
constexpr int kMathsFirstId = 410;
constexpr int kMathsLastId = 418;
// The constructor turns this id into 412, the tangent.
constexpr int kMathsOldTanId = 39;

uint16_t Pos(int v) { return static_cast<uint16_t>(v); }

// A missing output counts as a mismatch, and the callers then answer 0.
bool AnswersFloat(CInst* inst, int o) {
  CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(o));
  return out && out->GetDataType() == CT_Float;
}

bool InputUnlinked(CInst* inst, int i) {
  CConnectorIn* in = inst->GetInput(i);
  return !in || !in->HasLinks();
}

}  // namespace FloatOpsImpl

// --- Pure operators ---------------------------------------------------------------------------

CInstFloatInv::CInstFloatInv(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 21751, 21750) {}

float CInstFloatInv::R2L_GetFloat(TriggerId id, int o) {
  if (!Answers(o, CT_Float)) return 0.0f;
  return FloatOps::Negate(InputFloat(this, FloatUnaryPins::In::kValue, id));
}

CInstFloatInvert::CInstFloatInvert(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 22133, 22132) {}

float CInstFloatInvert::R2L_GetFloat(TriggerId id, int o) {
  if (!Answers(o, CT_Float)) return 0.0f;
  return FloatOps::Reciprocal(InputFloat(this, FloatUnaryPins::In::kValue, id));
}

// --- Logarithm --------------------------------------------------------------------------------

CInstFloatLog::CInstFloatLog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, FloatOpsImpl::Pos(x), FloatOpsImpl::Pos(y)) {}

// Sets m_value alone; keeping m_lastTriggerId in step is left to the callers.
void CInstFloatLog::Compute(TriggerId id) {
  m_value = FloatOps::Log10(InputFloat(this, FloatUnaryPins::In::kValue, id));
}

void CInstFloatLog::L2R_TriggerId(TriggerId id, int) {
  // A trigger whose id UpdateIfChanged turns down neither computes nor fires.
  if (!UpdateIfChanged(id, m_lastTriggerId)) return;
  Compute(id);
  FireOutput(this, FloatUnaryPins::Out::kResult, id);
}

float CInstFloatLog::R2L_GetFloat(TriggerId id, int o) {
  if (!FloatOpsImpl::AnswersFloat(this, o)) return 0.0f;
  // While the id is -2, a pull computes and puts its own id in place. Later pulls return the
  // stored value, whatever their id, until a trigger or an update of the unlinked input computes
  // again.
  if (m_lastTriggerId == -2) {
    m_lastTriggerId = id;
    Compute(id);
  }
  return m_value;
}

void CInstFloatLog::UpdateInputType(int i) {
  // An unlinked input has no link to bring a trigger, so the stored value is refreshed here,
  // without firing.
  if (i == FloatUnaryPins::In::kValue && FloatOpsImpl::InputUnlinked(this, i)) Compute(NewTriggerId());
}

// --- Trigonometric and hyperbolic functions ---------------------------------------------------

CInstFloatMaths::CInstFloatMaths(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId == FloatOpsImpl::kMathsOldTanId ? 412 : typeId), synth, parent, FloatOpsImpl::Pos(x), FloatOpsImpl::Pos(y)) {}

CString CInstFloatMaths::GetTypeName() {
  const int id = GetTypeId();
  if (id < FloatOpsImpl::kMathsFirstId || id > FloatOpsImpl::kMathsLastId) return CString();
  // Names lie in type id order: 412 loads 21850.
  return LoadResString(static_cast<unsigned>(21848 + id - FloatOpsImpl::kMathsFirstId)).c_str();
}

CString CInstFloatMaths::GetTypeHelp() {
  const int id = GetTypeId();
  if (id < FloatOpsImpl::kMathsFirstId || id > FloatOpsImpl::kMathsLastId) return CString();
  // Help texts are a separate run in the same order: 412 loads 21841.
  return LoadResString(static_cast<unsigned>(21839 + id - FloatOpsImpl::kMathsFirstId)).c_str();
}

void CInstFloatMaths::Compute(TriggerId id) {
  m_value = FloatOps::Maths(GetTypeId(), InputFloat(this, FloatUnaryPins::In::kValue, id));
}

void CInstFloatMaths::L2R_TriggerId(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_lastTriggerId)) return;
  // Stored before firing, so a pull made in answer finds the new value.
  Compute(id);
  FireOutput(this, FloatUnaryPins::Out::kResult, id);
}

float CInstFloatMaths::R2L_GetFloat(TriggerId id, int o) {
  if (!FloatOpsImpl::AnswersFloat(this, o)) return 0.0f;
  if (m_lastTriggerId == -2) {
    m_lastTriggerId = id;
    Compute(id);
  } else if (id != m_lastTriggerId) {
    // Unlike in the logarithm, a pull with another id computes afresh. m_lastTriggerId is left
    // alone, so a second such pull computes again.
    Compute(id);
  }
  return m_value;
}

void CInstFloatMaths::UpdateInputType(int i) {
  if (i == FloatUnaryPins::In::kValue && FloatOpsImpl::InputUnlinked(this, i)) Compute(NewTriggerId());
}

// --- Power ------------------------------------------------------------------------------------

CInstFloatPow::CInstFloatPow(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, FloatOpsImpl::Pos(x), FloatOpsImpl::Pos(y)) {}

void CInstFloatPow::Compute(TriggerId id) {
  const double exponent = InputFloat(this, FloatPowPins::In::kExponent, id);
  const double base = InputFloat(this, FloatPowPins::In::kBase, id);
  // 2 to the power 10 gives 1024. A negative base with a fractional exponent gives NaN, which is
  // passed on.
  m_value = static_cast<float>(std::pow(base, exponent));
}

void CInstFloatPow::L2R_TriggerId(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_lastTriggerId)) return;
  Compute(id);
  FireOutput(this, FloatPowPins::Out::kResult, id);
}

float CInstFloatPow::R2L_GetFloat(TriggerId id, int o) {
  if (!FloatOpsImpl::AnswersFloat(this, o)) return 0.0f;
  // Both ids are recorded before Compute, so a pull that comes back here with the same id while
  // the inputs are read gets the stored value instead of recursing.
  if (m_lastTriggerId == -2) {
    m_lastTriggerId = id;
    m_lastAskedId = id;
    Compute(id);
  }
  if (id == m_lastAskedId) return m_value;
  m_lastAskedId = id;
  // A new id alone is not enough: outside a multi-link send the stored value is returned, as it is
  // for the id of the last trigger.
  if (id != m_lastTriggerId && IsInMultiLinkSend()) Compute(id);
  return m_value;
}

// --- Pitch to frequency -----------------------------------------------------------------------

CInstFloatPitchToFreq::CInstFloatPitchToFreq(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, FloatOpsImpl::Pos(x), FloatOpsImpl::Pos(y)), ISampleRateListener(synth) {
  // Set first, because Listen registers the listener straight away.
  SetListenerEngine(GetSynth());
  Listen();
  AddToModuleNotifyList();
}

CInstFloatPitchToFreq::~CInstFloatPitchToFreq() {
  // DetachLinks may have made the same two calls before, so both must bear repeating.
  ISampleRateListener::Unregister();
  RemoveFromModuleNotifyList();
}

// Registers and then fires, because the rate may have changed while the component was not
// listening, leaving receivers with an old result.
void CInstFloatPitchToFreq::Listen() {
  ISampleRateListener::Register();
  FireOutput(this, PitchToFreqPins::Out::kFrequency, NewTriggerId());
}

void CInstFloatPitchToFreq::L2R_TriggerId(TriggerId id, int) { FireOutput(this, PitchToFreqPins::Out::kFrequency, id); }

float CInstFloatPitchToFreq::R2L_GetFloat(TriggerId id, int o) {
  if (!FloatOpsImpl::AnswersFloat(this, o)) return 0.0f;
  const float pitch = InputFloat(this, PitchToFreqPins::In::kPitch, id);
  IEngineServices* engine = GetEngine();
  // Without an engine 44100 serves as the rate; pitch 57 then gives about 0.00998.
  return FloatOps::PitchToFrequency(pitch, engine ? engine->GetSampleRate() : 44100.0f);
}

void CInstFloatPitchToFreq::OnRemove() {
  // Ends the sample rate registration but, unlike DetachLinks, leaves the module notify list
  // untouched.
  ISampleRateListener::Unregister();
  CInst::OnRemove();
}

void CInstFloatPitchToFreq::OnInsert() {
  CInst::OnInsert();
  // Takes up the registration that OnRemove ended.
  Listen();
}

void CInstFloatPitchToFreq::DetachLinks() {
  CInst::DetachLinks();
  // Both registrations end here; ReattachLinks makes them again.
  ISampleRateListener::Unregister();
  RemoveFromModuleNotifyList();
}

void CInstFloatPitchToFreq::ReattachLinks() {
  CInst::ReattachLinks();
  // The links are restored first, since Listen fires at once and its trigger has to find them.
  Listen();
  AddToModuleNotifyList();
}

void CInstFloatPitchToFreq::OnSampleRateChanged() {
  // The pitch is the same but the result is not; a new id marks a fresh event, so receivers that
  // compare ids do not take it for an old one.
  FireOutput(this, PitchToFreqPins::Out::kFrequency, NewTriggerId());
}
