#pragma once
// CInstMathEvaluator: evaluates a formula typed as text. Input 0 takes the formula; every name in
// it that is neither a function nor a constant becomes a variable with a Float input of its own,
// named after it and sorted by name below input 0. A trigger reads the inputs into the
// variables, evaluates and fires the result. Variable inputs that the formula no longer needs go
// to a spare list (unless they still have links) and come back, the same connectors, when it
// needs them again. The body can be widened; long names are shortened with "...".
#include <vector>

#include "engine/component/Inst.h"
#include "values/support/MathEvaluator.h"

namespace MathEvaluatorPins {
namespace In { enum : int { kFormula, kFirstVariable }; }
namespace Out { enum : int { kResult }; }
}  // namespace MathEvaluatorPins

class CInstMathEvaluator : public CInst {
 public:
  // The variable-input count is stored in one byte: at most this many variables get an input
  // (a variable beyond them reads 0), so a saved file keeps every link.
  static constexpr int kMaxVariableInputs = 255;

  CInstMathEvaluator(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMathEvaluator() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  // After loading: parse, grow and name the inputs; no trimming, no evaluation, nothing fired.
  void RefreshLinks() override;
  void SetSize(Gdiplus::SizeF size) override;
  bool IsResizable() override { return true; }
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  // Visible inputs, then the spare inputs (so links restored by index may reach a spare).
  CConnectorIn* GetInput(int i) override;
  // Any link change on any input runs the component.
  bool TriggerOnLinkChange(int i) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  float GetResult() const { return m_result; }
  float GetInnerWidth() const { return m_innerWidth; }
  bool IsParsed() const { return m_parseOk; }
  size_t GetSpareCount() const { return m_spare.size(); }

 private:
  float MinInnerWidth() const;
  // The number of variables that have an input.
  int VariableInputCount();
  void Reparse();
  void GrowInputs();
  void TrimInputs();
  void NameInputs();
  void MoveSpareBack(size_t position);
  CConnectorIn* AppendInput();
  void PlaceOutputs();

  MathEvaluator m_eval{true};
  float m_result = 0.0f;
  float m_innerWidth;
  bool m_parseOk = false;
  std::vector<CConnectorIn*> m_spare;  // the most recently taken off first
};
