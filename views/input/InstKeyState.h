#pragma once
// Key state: tells whether a key is held down. The key is named by a text: a virtual-key number,
// a word naming Ctrl, Shift or Alt, or a character typed with Shift on a US layout (letters are
// upper-cased first, so "a" tests the A key).
#include "engine/component/Inst.h"

// 253 CInstIsKeyPressed
namespace IsKeyPressedPins {
namespace In { enum : int { kKey, kPoll }; }
namespace Out { enum : int { kPressed }; }
}  // namespace IsKeyPressedPins

class CInstIsKeyPressed : public CInst {
 public:
  CInstIsKeyPressed(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool R2L_GetBoolean(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  // The virtual key a key text names; 0 or below: none.
  static int VirtualKeyOf(const CString& text);
};
