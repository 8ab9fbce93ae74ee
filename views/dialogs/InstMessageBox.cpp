/*
 * Shows a message box on a trigger, keeps the pressed button and answers a boolean pull from it.
 * The output trigger follows the box, so whoever receives it can pull the answer just given.
 */
#include "views/dialogs/InstMessageBox.h"

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"

CInstMsgBox::CInstMsgBox(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// Linking and unlinking never shows the box.
bool CInstMsgBox::TriggerOnLinkChange(int) { return false; }

// The stored result starts as 1, which is IDOK, so a pull before the first box answers true.
bool CInstMsgBox::R2L_GetBoolean(TriggerId, int) { return m_result == IDOK || m_result == IDYES; }

unsigned CInstMsgBox::BoxStyle(int32_t buttons, int32_t icon) {
  // Values other than 1 and 2 give a plain OK box; buttons 2 with icon 3 is a Yes/No warning.
  unsigned style = buttons == 1 ? MB_OKCANCEL : buttons == 2 ? MB_YESNO : MB_OK;
  switch (icon) {
    case 1: style |= MB_ICONINFORMATION; break;
    case 2: style |= MB_ICONQUESTION; break;
    case 3: style |= MB_ICONWARNING; break;
    case 4: style |= MB_ICONERROR; break;
    default: break;
  }
  return style;
}

void CInstMsgBox::L2R_TriggerId(TriggerId id, int i) {
  namespace In = MsgBoxPins::In;
  if (i != In::kShow) return;
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  const CString text = GetInput(In::kText)->GetString(NewTriggerId());
  CString caption = GetInput(In::kCaption)->GetString(NewTriggerId());
  const int32_t icon = GetInput(In::kIcon)->GetInt(NewTriggerId());
  const int32_t buttons = GetInput(In::kButtons)->GetInt(NewTriggerId());
  // A linked caption that is empty stays empty.
  if (caption.IsEmpty() && !GetInput(In::kCaption)->HasLinks()) caption = GetProductName();
  // Without a schematic window no box is shown and the last answer stands.
  if (engine->HasSchematicWindow()) m_result = ShowMessageBox(text, caption, BoxStyle(buttons, icon));
  // Fires after a refusal too; the receiver has to pull the value.
  GetOutputAt(MsgBoxPins::Out::kAccepted)->Trigger(id);
}
