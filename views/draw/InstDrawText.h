#pragma once
// Text on View chains: the String input drawn into the pixel box of the Area in a solid colour,
// with the pulled Font at the paint scale (else "Arial Black" one grid unit high) and the pulled
// string format (else centred both ways).
#include "views/base/InstViewBase.h"

// 96 CInstDrawText
namespace DrawTextPins {
namespace In { enum : int { kView, kArea, kColour, kText, kFont, kFormat }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawTextPins

class CInstDrawText : public CInstViewBase {
 public:
  CInstDrawText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};
