#pragma once
// Game-controller components: a joystick chosen by instance GUID (or the first attached), the
// list of attached joysticks, and a game pad by number with its two rumble motors. The joystick
// and the pad are read on every 10 ms tick of the UI thread.
#include "engine/runtime/InstIOComponentBase.h"
#include "io/gameinput/SdlGameInput.h"

namespace JoystickPins {
namespace In { enum : int { kGuid, kOn }; }
namespace Out { enum : int { kOpen, kButtons, kAxis0, kSlider0 = kAxis0 + 6, kPov0 = kSlider0 + 2, kPov3 = kPov0 + 3 }; }
}  // namespace JoystickPins
namespace JoystickListPins {
namespace In { enum : int { kRefresh }; }
namespace Out { enum : int { kNames, kGuids }; }
}  // namespace JoystickListPins
namespace PadPins {
namespace In { enum : int { kUser, kOn, kRumbleLeft, kRumbleRight }; }
namespace Out {
enum : int { kConnected, kButtonA, kLastButton = kButtonA + 13, kLeftX, kLeftY, kRightX, kRightY, kLeftTrigger,
             kRightTrigger };
}
}  // namespace PadPins

class CInstDirectInputJoystick : public CInstIOComponentTickerBase {
 public:
  CInstDirectInputJoystick(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstDirectInputJoystick() override;
  void OnRemove() override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  bool TriggerOnLinkChange(int) override { return false; }
  bool R2L_GetBoolean(TriggerId id, int o) override;
  IntArray* R2L_GetIntArray(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

 private:
  int32_t Raw(int o) const;
  CSdlJoystick m_device;
  JoystickState m_state{};
  bool m_open = false;
  IntArray m_buttons = IntArray(32, 0);
};

class CInstDirectInputJoystickList : public CInst {
 public:
  CInstDirectInputJoystickList(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  StringArray* R2L_GetStringArray(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  StringArray m_names, m_guids;
};

class CInstXBox360 : public CInstIOComponentTickerBase {
 public:
  CInstXBox360(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstXBox360() override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  bool TriggerOnLinkChange(int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

 private:
  void Open();
  void Close();
  CSdlPad m_pad;
  bool m_connected = false;
  bool m_buttons[14] = {};
  float m_analog[6] = {};
};

// Makes the game-controller library check start SDL (registration).
void RegisterGameInputFamily();
