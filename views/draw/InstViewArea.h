#pragma once
// The view area of a chain as values (its size at position 0, 0; width and height), and the
// resize component that sets the size of the front panel heading its chain.
#include "views/base/InstViewBase.h"

// 420 CInstViewArea
namespace ViewAreaPins {
namespace In { enum : int { kView }; }
namespace Out { enum : int { kArea }; }
}  // namespace ViewAreaPins

// 421 CInstViewSize
namespace ViewSizePins {
namespace In { enum : int { kView }; }
namespace Out { enum : int { kWidth, kHeight }; }
}  // namespace ViewSizePins

// 12 CInstViewResize
namespace ViewResizePins {
namespace In { enum : int { kView, kWidth, kHeight, kResize }; }
namespace Out { enum : int { kView }; }
}  // namespace ViewResizePins

class CInstViewArea : public CInst {
 public:
  CInstViewArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstViewArea() override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  void L2R_ViewAreaChanged(TriggerId id, int i) override;

 private:
  AreaValue m_answer;
};

class CInstViewSize : public CInst {
 public:
  CInstViewSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstViewSize() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_ViewAreaChanged(TriggerId id, int i) override;
};

// A trigger at input 3 sets the panel's width and height (grid units); a size that is not a finite
// number is ignored.
class CInstViewResize : public CInstViewBase {
 public:
  CInstViewResize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
};
