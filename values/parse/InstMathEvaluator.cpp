/*
 * The text of input 0 is parsed into m_eval, and its variable table then decides how many inputs
 * there are and what they are called. A formula trigger reparses, grows, trims and names the
 * inputs, in that order, before it evaluates; a variable trigger goes straight to the values
 * unless the last parse failed. Inputs get their names by position but hand over their values by
 * name, so naming must follow every change of the table.
 */
#include "values/parse/InstMathEvaluator.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/CArchive.h"
#include "values/support/GrowingBody.h"
#include "values/any/InstAllBase.h"
#include "values/support/PinLabelFit.h"

namespace math_evaluator_component {

// A stored or requested width beyond the sheet is taken as the sheet's width.
constexpr float kMaxInnerWidth = 1000.0f;
const char kNotApplicable[] = "*n/a";

bool HasLinks(const CConnectorBase* c) { return c && c->HasLinks(); }

}  // namespace math_evaluator_component

namespace mec = math_evaluator_component;

CInstMathEvaluator::CInstMathEvaluator(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  m_innerWidth = MinInnerWidth();
  QueueForRelink();
}

CInstMathEvaluator::~CInstMathEvaluator() {
  for (CConnectorIn* c : m_spare) delete c;
}

// The frame adds 2 to the inner width, so a symbol 12 wide gives 10.
float CInstMathEvaluator::MinInnerWidth() const {
  return GetSymbol() ? GetSymbol()->m_bounds.Width - 2.0f : 4.0f;
}

// Outputs sit at the right edge, so this must run after each change of m_innerWidth. The fraction
// is dropped: 10.7 puts the pins at 10.
void CInstMathEvaluator::PlaceOutputs() {
  const auto x = static_cast<int16_t>(std::trunc(m_innerWidth));
  for (int k = 0; k < GetOutputCount(); ++k) {
    CConnectorOut* out = GetOutputs()[static_cast<size_t>(k)];
    out->SetIndex(k);
    out->SetPinOffset(x, out->GetPinY());
  }
}

// --- Storage and geometry ------------------------------------------------------------------------

void CInstMathEvaluator::SaveState(CArchive& ar) {
  // The formula input is not counted. LoadState reads the same three values in the same order.
  ar << static_cast<uint8_t>(std::clamp(GetInputCount() - 1, 0, kMaxVariableInputs)) << m_innerWidth << m_result;
}

void CInstMathEvaluator::LoadState(CArchive& ar, int) {
  uint8_t count = 0;
  float width = 0.0f;
  ar >> count >> width >> m_result;
  m_innerWidth = width >= MinInnerWidth() ? std::min(width, mec::kMaxInnerWidth) : MinInnerWidth();  // NaN: the minimum
  // These inputs stay unnamed until RefreshLinks has parsed the formula.
  for (int k = 0; k < count; ++k) AppendInput();
  PlaceOutputs();
}

void CInstMathEvaluator::SetSize(Gdiplus::SizeF size) {
  const float symbolWidth = MinInnerWidth() + 2.0f;
  const float wanted = size.Width >= symbolWidth ? size.Width : symbolWidth;  // NaN gives the symbol's
  m_innerWidth = std::min(wanted - 2.0f, mec::kMaxInnerWidth);
  PlaceOutputs();
}

Gdiplus::RectF CInstMathEvaluator::GetRect(float scale) {
  // One formula and three variables make 4 inputs, so 5 rows and a height of 11, the same as 2 * 4
  // + 3 in Draw. The two formulas must be changed together.
  const int rows = std::max({2, GetInputCount() + 1, GetOutputCount() + 1});
  return Gdiplus::RectF((static_cast<float>(GetX()) - 1.0f) * scale, static_cast<float>(GetY()) * scale,
                        (m_innerWidth + 2.0f) * scale, (2.0f * static_cast<float>(rows) + 1.0f) * scale);
}

Gdiplus::RectF CInstMathEvaluator::GetLabelRect(Gdiplus::PointF p) {
  return Gdiplus::RectF(p.X, p.Y - 1.5f, m_innerWidth + 2.0f, 2.0f);
}

CConnectorIn* CInstMathEvaluator::GetInput(int i) {
  if (i >= 0 && i < GetInputCount()) return GetInputs()[static_cast<size_t>(i)];
  // Indexes run on into the spare list: with 3 visible inputs, index 4 is spare 1.
  const long spare = static_cast<long>(i) - GetInputCount();
  return i >= 0 && spare < static_cast<long>(m_spare.size()) ? m_spare[static_cast<size_t>(spare)] : nullptr;
}

bool CInstMathEvaluator::TriggerOnLinkChange(int) { return true; }

void CInstMathEvaluator::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  SetGrowingBody(GetSymbol(), m_innerWidth,
                 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

void CInstMathEvaluator::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (!g || m_innerWidth <= 2.0f) return;
  const int v = VariableInputCount();
  for (int k = MathEvaluatorPins::In::kFirstVariable; k < GetInputCount(); ++k) {
    // Input 0 is the formula, so input v still belongs to the last variable; those after it are
    // leftovers.
    const CString text = k > v ? CString(mec::kNotApplicable) : GetInputs()[static_cast<size_t>(k)]->GetOwnName();
    DrawFittedPinLabel(g, origin, scale, true, k, text, m_innerWidth - 2.0f);
  }
}

// --- Inputs --------------------------------------------------------------------------------------

int CInstMathEvaluator::VariableInputCount() {
  return std::min(static_cast<int>(m_eval.Variables().size()), kMaxVariableInputs);
}

void CInstMathEvaluator::Reparse() {
  // The base lookup is used because the override would run on into the spare inputs.
  CConnectorIn* formula = CInst::GetInput(MathEvaluatorPins::In::kFormula);
  const CString text = formula ? formula->GetString(NewTriggerId()) : CString();
  // Cleared first so that names from the former formula do not keep their inputs.
  m_eval.Variables().clear();
  m_parseOk = m_eval.Parse(text);
}

CConnectorIn* CInstMathEvaluator::AppendInput() {
  const int index = GetInputCount();
  auto* in = new CConnectorIn(this, index, 0, static_cast<int16_t>(2 * index + 3));
  in->SetDataType(CT_Float);
  Inputs().push_back(in);
  return in;
}

// Moves spare inputs 0 .. position, front first, back to the end of the input list.
void CInstMathEvaluator::MoveSpareBack(size_t position) {
  for (size_t k = 0; k <= position && !m_spare.empty(); ++k) {
    CConnectorIn* in = m_spare.front();
    m_spare.erase(m_spare.begin());
    // The index is set before the push, while the input count still equals the new position.
    in->SetDataType(CT_Float);
    in->SetIndex(GetInputCount());
    Inputs().push_back(in);
  }
}

void CInstMathEvaluator::GrowInputs() {
  const int v = VariableInputCount();
  // Searches from the back for the last spare with links and brings back everything up to it,
  // because inputs keep their order without gaps. With spares 3, 4, 5 and a link on 4, inputs 3
  // and 4 return and 5 stays.
  for (size_t k = m_spare.size(); k > 0; --k) {
    if (mec::HasLinks(m_spare[k - 1])) {
      MoveSpareBack(k - 1);
      break;
    }
  }
  while (GetInputCount() - 1 < v && !m_spare.empty()) MoveSpareBack(0);
  while (GetInputCount() - 1 < v) AppendInput();
}

void CInstMathEvaluator::TrimInputs() {
  const int v = VariableInputCount();
  // Stops at the first linked input from the end, so a free one before it stays too: with one
  // variable, inputs 1 to 4 and a link on 3, only 4 is taken off.
  while (GetInputCount() - 1 > v && !mec::HasLinks(GetInputs().back())) {
    // Inserting at the front keeps the spares in index order: taking off 4 and then 3 leaves 3, 4,
    // and MoveSpareBack returns 3 first, to its old place.
    m_spare.insert(m_spare.begin(), GetInputs().back());
    Inputs().pop_back();
  }
}

void CInstMathEvaluator::NameInputs() {
  const int v = VariableInputCount();
  auto variable = m_eval.Variables().begin();
  for (int k = MathEvaluatorPins::In::kFirstVariable; k < GetInputCount(); ++k) {
    CConnectorIn* in = GetInputs()[static_cast<size_t>(k)];
    // The iterator moves only while k <= v, and v is at most the size of the table, so it is never
    // read past the end.
    const CString name = k <= v ? CString((variable++)->first) : CString(mec::kNotApplicable);
    if (in->GetOwnName() != name) in->SetName(name);
    in->SetDataType(CT_Float);
  }
}

void CInstMathEvaluator::RefreshLinks() {
  Reparse();
  GrowInputs();
  NameInputs();
}

// --- Triggers and values -------------------------------------------------------------------------

void CInstMathEvaluator::L2R_TriggerId(TriggerId id, int i) {
  // After a failed parse every trigger tries the formula again, whichever input it came from.
  if (i == MathEvaluatorPins::In::kFormula || !m_parseOk) {
    Reparse();
    GrowInputs();
    TrimInputs();
    NameInputs();
  }
  const TriggerId pull = NewTriggerId();
  for (int k = MathEvaluatorPins::In::kFirstVariable; k < GetInputCount(); ++k) {
    CConnectorIn* in = GetInputs()[static_cast<size_t>(k)];
    // An input whose name is not in the table is not pulled at all.
    if (double* slot = m_eval.FindVariable(in->GetOwnName().str())) *slot = static_cast<double>(in->GetFloat(pull));
  }
  double value = 0.0;
  // A failed evaluation gives 0 and still fires the output.
  m_result = m_eval.Evaluate(value) ? static_cast<float>(value) : 0.0f;
  if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(MathEvaluatorPins::Out::kResult))) out->Trigger(id);
}

float CInstMathEvaluator::R2L_GetFloat(TriggerId, int i) { return i == MathEvaluatorPins::Out::kResult ? m_result : 0.0f; }
