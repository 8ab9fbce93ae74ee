#include "views/input/InstKeyState.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/Pointer.h"
#include "views/base/InstViewBase.h"

CInstIsKeyPressed::CInstIsKeyPressed(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

int CInstIsKeyPressed::VirtualKeyOf(const CString& text) {
  const std::string s(text.GetString());
  // The leading decimal number (with its sign), else 0; saturated so a long number stays negative
  // or large rather than wrapping.
  const long long number = std::strtoll(s.c_str(), nullptr, 10);
  if (number > 0) return number > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(number);
  if (number < 0) return -1;
  if (s.empty()) return 0;
  std::string upper = s;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  constexpr int kControl = 17, kShift = 16, kAlt = 18;
  if (upper.find("CTRL") != std::string::npos || upper.find("CONTROL") != std::string::npos) return kControl;
  if (upper.find("SHIFT") != std::string::npos) return kShift;
  if (upper.find("ALT") != std::string::npos) return kAlt;
  // The layout's lookup gives the key in the low byte and Shift as 0x100: only characters typed
  // with Shift come out above 0.
  return VkKeyScanA(upper[0]) - 256;
}

bool CInstIsKeyPressed::R2L_GetBoolean(TriggerId id, int) {
  CConnectorIn* in = GetInput(IsKeyPressedPins::In::kKey);
  const int key = VirtualKeyOf(in ? in->GetString(id) : CString());
  return key > 0 && GetKeyState(key) < 0;
}

void CInstIsKeyPressed::L2R_TriggerId(TriggerId id, int) {
  if (CConnectorOut* out = GetOutputAt(IsKeyPressedPins::Out::kPressed)) out->Trigger(id);
}
