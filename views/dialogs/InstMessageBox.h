#pragma once
// The message box component: a trigger shows a modal box over the schematic window with the
// pulled text, caption, icon and buttons; its output tells whether the user accepted (OK or Yes).
// The box goes through the message-box service, which answers a box asked for off the UI thread
// with its default button at once and shows it later.
#include "engine/component/Inst.h"

// 18 CInstMsgBox
namespace MsgBoxPins {
namespace In { enum : int { kShow, kText, kCaption, kIcon, kButtons }; }
namespace Out { enum : int { kAccepted }; }
}  // namespace MsgBoxPins

class CInstMsgBox : public CInst {
 public:
  CInstMsgBox(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool TriggerOnLinkChange(int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  int GetResult() const { return m_result; }
  // The box style of a buttons and an icon input value.
  static unsigned BoxStyle(int32_t buttons, int32_t icon);

 private:
  int m_result = 1;  // the button last pressed; OK until a box was answered
};
