/*
 * Converts areas to floats and back, joins two areas, pairs two float arrays into points, and
 * multiplies floats or areas by a fixed factor. Results are worked out when an output is pulled,
 * while the trigger handlers pass the trigger on to the outputs. Areas and points built here live
 * in members and are returned by pointer, so a later pull overwrites them.
 */
#include "views/values/InstAreaConverters.h"

#include <algorithm>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"

namespace {

void FireAreaConverterOutputs(CInst* inst, TriggerId id) {
  for (int o = 0; o < inst->GetOutputCount(); ++o)
    if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(o))) out->Trigger(id);
}

AreaValue* PullAreaOf(CInst* inst, int input, TriggerId id) {
  CConnectorIn* in = inst->GetInput(input);
  return in ? in->R2L_GetArea(id) : nullptr;
}

}  // namespace

// Defines the constructor for components that only pass their arguments to CInst. The two scaling
// classes also store a factor and resource ids, so theirs are written out.
#define TW_CONVERTER_CTOR(cls) \
  cls::cls(int typeId, CSynth* synth, CInstCustom* parent, int x, int y) \
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// --- Area to floats and back ------------------------------------------------------------------------

TW_CONVERTER_CTOR(CInstAreaToFloat)

float CInstAreaToFloat::R2L_GetFloat(TriggerId id, int i) {
  // Without an input area the last one seen is answered.
  if (const AreaValue* area = PullAreaOf(this, AreaToFloatPins::In::kArea, id)) m_last = *area;
  using namespace AreaToFloatPins::Out;
  switch (i) {
    case kX: return m_last.X;
    case kY: return m_last.Y;
    case kWidth: return m_last.Width;
    case kHeight: return m_last.Height;
    default: return 0.0f;
  }
}

void CInstAreaToFloat::L2R_TriggerId(TriggerId id, int) {
  // The area is stored before the outputs fire, so pulls made in response can fall back on it if
  // the input then gives none.
  if (const AreaValue* area = PullAreaOf(this, AreaToFloatPins::In::kArea, id)) m_last = *area;
  FireAreaConverterOutputs(this, id);
}

TW_CONVERTER_CTOR(CInstFloatToArea)

AreaValue* CInstFloatToArea::R2L_GetArea(TriggerId id, int) {
  float v[4];
  // The pin number is also the index into v, so the four pins must run from 0 to 3 in the order x,
  // y, width, height.
  for (int k = FloatToAreaPins::In::kX; k <= FloatToAreaPins::In::kHeight; ++k) {
    CConnectorIn* in = GetInput(k);
    v[k] = in ? in->GetFloat(id) : 0.0f;
  }
  m_result = AreaValue(v[0], v[1], v[2], v[3]);
  return &m_result;
}

void CInstFloatToArea::L2R_TriggerId(TriggerId id, int) { FireAreaConverterOutputs(this, id); }

// --- Union ------------------------------------------------------------------------------------------

TW_CONVERTER_CTOR(CInstAreaUnion)

AreaValue* CInstAreaUnion::R2L_GetArea(TriggerId id, int) {
  AreaValue* a = PullAreaOf(this, AreaUnionPins::In::kFirst, id);
  AreaValue* b = PullAreaOf(this, AreaUnionPins::In::kSecond, id);
  // With one area missing, the other is answered through its own pointer and m_result stays
  // untouched; with both missing the answer is null.
  if (!a || !b) return a ? a : b;
  const float left = std::min(a->X, b->X);
  const float top = std::min(a->Y, b->Y);
  // Edges are compared, not sizes, so any gap between the areas is covered too: (0, 0, 4, 4) and
  // (6, 2, 2, 5) reach right 8 and bottom 7, giving (0, 0, 8, 7).
  const float right = std::max(a->X + a->Width, b->X + b->Width);
  const float bottom = std::max(a->Y + a->Height, b->Y + b->Height);
  m_result = AreaValue(left, top, right - left, bottom - top);
  return &m_result;
}

void CInstAreaUnion::L2R_TriggerId(TriggerId id, int) {
  // Unlike the converters between areas and floats, which pass on each trigger, this fires only
  // when UpdateIfChanged returns true for the id and m_lastTrigger.
  if (UpdateIfChanged(id, m_lastTrigger)) FireAreaConverterOutputs(this, id);
}

// --- Point array ------------------------------------------------------------------------------------

TW_CONVERTER_CTOR(CInstGraphToPA)

PointArray* CInstGraphToPA::R2L_GetPointArray(TriggerId id, int) {
  CConnectorIn* xIn = GetInput(GraphToPaPins::In::kXValues);
  CConnectorIn* yIn = GetInput(GraphToPaPins::In::kYValues);
  const FloatArray* xs = xIn ? xIn->GetFloatArray(id) : nullptr;
  const FloatArray* ys = yIn ? yIn->GetFloatArray(id) : nullptr;
  if (!xs || !ys) {
    // Points from an earlier pull are dropped, and the caller gets null rather than an empty
    // array.
    m_points.clear();
    return nullptr;
  }
  // The shorter array sets the length: 5 x values and 3 y values make 3 points, and the surplus is
  // ignored.
  const size_t count = std::min(xs->size(), ys->size());
  m_points.resize(count);
  for (size_t k = 0; k < count; ++k) m_points[k] = Gdiplus::PointF((*xs)[k], (*ys)[k]);
  return &m_points;
}

bool CInstGraphToPA::TriggerOnLinkChange(int) { return false; }

// --- Grid units and pixels ----------------------------------------------------------------------------

CInstGridScale::CInstGridScale(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, float factor,
                               unsigned nameId, unsigned helpId)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_factor(factor), m_nameId(nameId), m_helpId(helpId) {}
// Name and help come from resource ids given at construction, as does the factor, so one class can
// serve several component types.
CString CInstGridScale::GetTypeName() { return LoadResString(m_nameId).c_str(); }
CString CInstGridScale::GetTypeHelp() { return LoadResString(m_helpId).c_str(); }

float CInstGridScale::R2L_GetFloat(TriggerId id, int) {
  CConnectorIn* in = GetInput(GridScalePins::In::kValue);
  // A missing input counts as 0 and so gives 0 for any finite factor.
  return (in ? in->GetFloat(id) : 0.0f) * m_factor;
}

void CInstGridScale::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTrigger)) FireAreaConverterOutputs(this, id);
}

CInstGridScaleArea::CInstGridScaleArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, float factor,
                                       unsigned nameId, unsigned helpId)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_factor(factor), m_nameId(nameId), m_helpId(helpId) {}
CString CInstGridScaleArea::GetTypeName() { return LoadResString(m_nameId).c_str(); }
CString CInstGridScaleArea::GetTypeHelp() { return LoadResString(m_helpId).c_str(); }

AreaValue* CInstGridScaleArea::R2L_GetArea(TriggerId id, int) {
  // Position and size are both scaled: factor 10 turns (1, 2, 3, 4) into (10, 20, 30, 40). Without
  // an input area the answer is a zero area, neither null nor the last one seen, which differs
  // from CInstAreaToFloat.
  if (const AreaValue* area = PullAreaOf(this, GridScaleAreaPins::In::kArea, id))
    m_result = AreaValue(area->X * m_factor, area->Y * m_factor, area->Width * m_factor, area->Height * m_factor);
  else
    m_result = AreaValue(0.0f, 0.0f, 0.0f, 0.0f);
  return &m_result;
}

void CInstGridScaleArea::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTrigger)) FireAreaConverterOutputs(this, id);
}
