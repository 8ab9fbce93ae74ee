#pragma once
// Wii remote components: the remote itself (buttons, orientation, acceleration, LEDs, rumble),
// read every 10 ms on the UI thread, and the infra-red dots and the Nunchuk of a connected remote
// found by its number.
#include <memory>
#include <mutex>

#include "engine/runtime/InstIOComponentBase.h"
#include "io/wii/WiiRemoteKit.h"

namespace WiimotePins {
namespace In { enum : int { kConnect, kLed1, kLed4 = kLed1 + 3, kRumble }; }
namespace Out { enum : int { kConnected, kButtonA, kLastButton = kButtonA + 10, kPitch, kRoll, kAcceleration0, kNumber = kAcceleration0 + 3 }; }
}  // namespace WiimotePins
namespace WiiIrPins {
namespace In { enum : int { kRemote }; }
namespace Out { enum : int { kFound, kDot0Visible, kLastDotY = kDot0Visible + 11 }; }
}  // namespace WiiIrPins
namespace WiiNunchukPins {
namespace In { enum : int { kRemote }; }
namespace Out { enum : int { kFound, kC, kZ, kJoystickX, kJoystickY, kPitch, kRoll, kAcceleration0, kAcceleration2 = kAcceleration0 + 2 }; }
}  // namespace WiiNunchukPins

class CInstWiimote : public CInstIOComponentTickerBase {
 public:
  CInstWiimote(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstWiimote() override;
  void OnRemove() override;
  void RefreshLinks() override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

 private:
  // What the kit's thread may reach: the remote, until the component goes.
  struct Guard {
    std::mutex lock;
    IWiiRemote* remote;
  };
  static void OnChange(IWiiRemote& remote, uint32_t flags, const WiiState& state);

  std::unique_ptr<IWiiRemote> m_remote;
  std::shared_ptr<Guard> m_guard;
  int32_t m_number = 0;
  bool m_connected = false;
  bool m_buttons[11] = {};
  float m_values[5] = {};  // pitch, roll, acceleration X Y Z
};

class CInstWiimoteIR : public CInst {
 public:
  CInstWiimoteIR(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void UpdateInputType(int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  bool m_found = false;
  WiiState::Dot m_dots[4];
};

class CInstWiiNunchuck : public CInst {
 public:
  CInstWiiNunchuck(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void UpdateInputType(int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  bool m_found = false;
  bool m_c = false, m_z = false;
  float m_values[7] = {};  // joystick X Y, pitch, roll, acceleration X Y Z
};
