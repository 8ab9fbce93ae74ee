#pragma once
// Show cursor: hides and shows the mouse pointer over the front panel, optionally putting it back
// where it was hidden. Every show-cursor component of the process shares one shown flag, so that
// their hide and show calls stay balanced.
#include "engine/component/Inst.h"
#include "platform/base/Geometry.h"

// 329 CInstShowCursor
namespace ShowCursorPins {
namespace In { enum : int { kShow, kRestorePosition }; }
}  // namespace ShowCursorPins

class CInstShowCursor : public CInst {
 public:
  CInstShowCursor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;

  static bool IsCursorShown();

 private:
  CPoint m_saved;
  uint8_t m_restore = 0;
};
