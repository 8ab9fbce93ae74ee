#pragma once
// Game controllers through SDL2, started for joysticks and game controllers only (SDL installs
// no signal handlers: signals stay the host's). Everything here runs on the UI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

// Starts SDL's joystick and game-controller subsystems once; false when SDL cannot start them.
bool StartSdlGameInput();

// One joystick state in the layout schematics know: axes X Y Z Rx Ry Rz and two sliders on
// 0..65535, four POV values (hundredths of a degree, 0xFFFFFFFF centred), 32 buttons in bit 7.
struct JoystickState {
  int32_t axes[6];
  int32_t sliders[2];
  uint32_t pov[4];
  uint8_t buttons[32];
};
static_assert(sizeof(JoystickState) == 80, "the joystick state record");

struct JoystickInfo {
  CString name;
  CString guid;  // the instance GUID text
};
// The attached joysticks in SDL's order.
std::vector<JoystickInfo> ListJoysticks();

class CSdlJoystick {
 public:
  ~CSdlJoystick() { Close(); }
  // The joystick whose instance GUID text is given (any case), or the first attached when empty.
  bool Open(const CString& guid);
  void Close();
  bool IsOpen() const { return m_joystick != nullptr; }
  // Reads the joystick; false when it is gone.
  bool Poll(JoystickState& state);

 private:
  void* m_joystick = nullptr;
};

// A game pad in the XInput shape: buttons word, trigger bytes, stick values with Y up.
struct PadState {
  uint16_t buttons;
  uint8_t leftTrigger, rightTrigger;
  int16_t thumbLX, thumbLY, thumbRX, thumbRY;
};

class CSdlPad {
 public:
  ~CSdlPad() { Close(); }
  // The n-th attached game controller.
  bool Open(int index);
  void Close();
  bool IsOpen() const { return m_pad != nullptr; }
  bool Poll(PadState& state);
  // Motor speeds 0..65535 (low- and high-frequency); kept running until changed.
  void SetRumble(uint16_t low, uint16_t high);
  // Renews a running rumble before SDL's duration ends (every tick).
  void KeepRumbling();

 private:
  void* m_pad = nullptr;
  uint16_t m_low = 0, m_high = 0;
  uint64_t m_rumbleSent = 0;
};
