#pragma once
// The area a text needs in a layout box with a font and a string format. Texts are measured only
// while the engine has a schematic window (the plug-in's panel window counts as one); the font is
// taken at scale 1, so its size counts in the units of the layout box.
#include "engine/component/Inst.h"

// 1015 CInstMeasureText
namespace MeasureTextPins {
namespace In { enum : int { kText, kBox, kFont, kFormat }; }
namespace Out { enum : int { kArea }; }
}  // namespace MeasureTextPins

class CInstMeasureText : public CInst {
 public:
  CInstMeasureText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void Measure(TriggerId id);

  AreaValue m_measured{};
  TriggerId m_lastRequest = -1;
  TriggerId m_lastPass = -1;
};
