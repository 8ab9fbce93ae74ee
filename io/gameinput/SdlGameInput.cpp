/*
 * Adapts SDL's joysticks and game controllers to DirectInput-like and XInput-like state records.
 * Listing and opening first go through StartSdlGameInput, then update SDL so that device indexes
 * are current; an index is used only within that pass. A joystick is found again by its computed
 * instance GUID, a pad by its position among the game controllers. Both classes keep an SDL handle
 * that is null while closed, and Poll returns false without touching the caller's record when the
 * device is missing.
 */
#include "io/gameinput/SdlGameInput.h"

#include "io/gameinput/SdlApi.h"

#include <algorithm>

#include "platform/base/GuidText.h"

namespace {

constexpr uint32_t kRumbleMs = 1000;  // renewed after half of it

// The instance GUID: SDL's product GUID with a hash of the device path (of the instance id when
// SDL gives no path) folded into its last eight bytes, so that two equal pads differ.
GUID InstanceGuid(int index) {
  const SDL_JoystickGUID product = Sdl().SDL_JoystickGetDeviceGUID(index);
  const char* path = Sdl().SDL_JoystickPathForIndex(index);
  // SDL hands out a new instance id at each connection, so without a path the GUID changes when
  // the device is plugged in again.
  const std::string where = path ? std::string(path) : "#" + std::to_string(Sdl().SDL_JoystickGetDeviceInstanceID(index));
  uint64_t hash = 1469598103934665603ull;
  // Open compares a given GUID text with this result, so changing the hash or its input makes
  // previously noted GUIDs stop matching.
  for (unsigned char c : where) hash = (hash ^ c) * 1099511628211ull;
  GUID guid;
  // The bytes are joined lowest first: 03 00 00 00 gives 3. The fourth is widened to unsigned
  // before its shift so that a high bit cannot reach the sign of an int.
  guid.Data1 = static_cast<uint32_t>(product.data[0] | product.data[1] << 8 | product.data[2] << 16 |
                                     static_cast<uint32_t>(product.data[3]) << 24);
  guid.Data2 = static_cast<uint16_t>(product.data[4] | product.data[5] << 8);
  guid.Data3 = static_cast<uint16_t>(product.data[6] | product.data[7] << 8);
  for (int k = 0; k < 8; ++k) guid.Data4[k] = static_cast<uint8_t>(product.data[8 + k] ^ (hash >> (8 * k)));
  return guid;
}

// Angles run clockwise from up in steps of 4500. Centred and contradictory hat values both take
// the default.
uint32_t PovOfHat(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// SDL's Y axis grows downward. Negating -32768 gives 32768, which does not fit in 16 bits, so it
// is capped at 32767.
int16_t Up(int16_t y) { return static_cast<int16_t>(std::min(32767, -static_cast<int>(y))); }

}  // namespace

bool StartSdlGameInput() {
  // The static runs the start once and keeps the answer, so a failed start is not tried again in
  // this process.
  static const bool started = [] {
    if (!OpenSdlLibrary()) return false;
    Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Hints have to be set before the subsystem starts. This one keeps joystick input coming while
    // the application has no SDL window in focus.
    Sdl().SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    return Sdl().SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
  }();
  return started;
}

std::vector<JoystickInfo> ListJoysticks() {
  std::vector<JoystickInfo> list;
  if (!StartSdlGameInput()) return list;
  Sdl().SDL_JoystickUpdate();
  for (int k = 0; k < Sdl().SDL_NumJoysticks(); ++k) {
    const char* name = Sdl().SDL_JoystickNameForIndex(k);
    list.push_back({CString(name ? name : ""), GuidToString(InstanceGuid(k))});
  }
  return list;
}

bool CSdlJoystick::Open(const CString& guid) {
  Close();
  if (!StartSdlGameInput()) return false;
  Sdl().SDL_JoystickUpdate();
  GUID wanted;
  // Text that is not a GUID fails here instead of falling back to the first joystick. With empty
  // text, wanted stays unset and the loop never reads it.
  if (!guid.IsEmpty() && !ParseGuidText(guid, wanted)) return false;
  for (int k = 0; k < Sdl().SDL_NumJoysticks(); ++k) {
    if (!guid.IsEmpty() && !(InstanceGuid(k) == wanted)) continue;
    m_joystick = Sdl().SDL_JoystickOpen(k);
    // A joystick that refuses to open does not end the search: with empty text the next one is
    // tried.
    if (m_joystick) return true;
  }
  return false;
}

void CSdlJoystick::Close() {
  if (m_joystick) Sdl().SDL_JoystickClose(static_cast<SDL_Joystick*>(m_joystick));
  m_joystick = nullptr;
}

bool CSdlJoystick::Poll(JoystickState& state) {
  auto* joystick = static_cast<SDL_Joystick*>(m_joystick);
  if (!joystick) return false;
  Sdl().SDL_JoystickUpdate();
  if (!Sdl().SDL_JoystickGetAttached(joystick)) return false;
  state = JoystickState{};
  const int axes = Sdl().SDL_JoystickNumAxes(joystick);
  for (int a = 0; a < 8; ++a) {
    // Shifts SDL's -32768..32767 to 0..65535. An axis the device lacks reads 32768, the centre, so
    // it does not look fully deflected. SDL axes 6 and 7 become the two sliders.
    const int32_t value = a < axes ? Sdl().SDL_JoystickGetAxis(joystick, a) + 32768 : 32768;
    if (a < 6) state.axes[a] = value;
    else state.sliders[a - 6] = value;
  }
  const int hats = Sdl().SDL_JoystickNumHats(joystick);
  for (int h = 0; h < 4; ++h) state.pov[h] = h < hats ? PovOfHat(Sdl().SDL_JoystickGetHat(joystick, h)) : 0xFFFFFFFFu;
  // Buttons beyond 32 are ignored, and missing ones stay 0 from the reset above.
  const int buttons = std::min(Sdl().SDL_JoystickNumButtons(joystick), 32);
  for (int b = 0; b < buttons; ++b) state.buttons[b] = Sdl().SDL_JoystickGetButton(joystick, b) ? 0x80 : 0;
  return true;
}

bool CSdlPad::Open(int index) {
  Close();
  if (index < 0 || !StartSdlGameInput()) return false;
  Sdl().SDL_JoystickUpdate();
  for (int k = 0, n = 0; k < Sdl().SDL_NumJoysticks(); ++k) {
    if (!Sdl().SDL_IsGameController(k)) continue;
    // n counts game controllers only. With a plain joystick at 0 and pads at 1 and 2, index 1
    // opens device 2. If that one fails to open, no other is tried.
    if (n++ == index) {
      m_pad = Sdl().SDL_GameControllerOpen(k);
      return m_pad != nullptr;
    }
  }
  return false;
}

void CSdlPad::Close() {
  if (m_pad) Sdl().SDL_GameControllerClose(static_cast<SDL_GameController*>(m_pad));
  m_pad = nullptr;
  // Zeroed so that KeepRumbling does not carry the old speeds over to the next pad opened.
  m_low = m_high = 0;
}

bool CSdlPad::Poll(PadState& state) {
  auto* pad = static_cast<SDL_GameController*>(m_pad);
  if (!pad) return false;
  Sdl().SDL_GameControllerUpdate();
  if (!Sdl().SDL_GameControllerGetAttached(pad)) return false;
  struct Bit {
    SDL_GameControllerButton button;
    uint16_t mask;
  };
  static constexpr Bit kBits[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
      {SDL_CONTROLLER_BUTTON_START, 0x0010},       {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},   {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
      {SDL_CONTROLLER_BUTTON_A, 0x1000},           {SDL_CONTROLLER_BUTTON_B, 0x2000},
      {SDL_CONTROLLER_BUTTON_X, 0x4000},           {SDL_CONTROLLER_BUTTON_Y, 0x8000},
  };
  state = PadState{};
  for (const Bit& bit : kBits) {
    if (Sdl().SDL_GameControllerGetButton(pad, bit.button)) state.buttons = static_cast<uint16_t>(state.buttons | bit.mask);
  }
  const auto trigger = [&](SDL_GameControllerAxis axis) {
    // A negative reading would wrap in the byte cast, so it counts as 0. Then 32767 gives 255 and
    // 16384 gives 127.
    const int v = std::max<int>(0, Sdl().SDL_GameControllerGetAxis(pad, axis));
    return static_cast<uint8_t>(v * 255 / 32767);
  };
  state.leftTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  state.rightTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  state.thumbLX = Sdl().SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  state.thumbLY = Up(Sdl().SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  state.thumbRX = Sdl().SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
  state.thumbRY = Up(Sdl().SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
  return true;
}

void CSdlPad::SetRumble(uint16_t low, uint16_t high) {
  if (!m_pad) return;
  m_low = low;
  m_high = high;
  Sdl().SDL_GameControllerRumble(static_cast<SDL_GameController*>(m_pad), low, high, kRumbleMs);
  // The send time is what KeepRumbling measures from, so any new speed also restarts the renewal
  // interval.
  m_rumbleSent = Sdl().SDL_GetTicks64();
}

void CSdlPad::KeepRumbling() {
  if (!m_pad || (m_low == 0 && m_high == 0)) return;
  // Resending at 500 ms of the 1000 ms duration leaves room for late ticks. Stopped motors were
  // sorted out above and cost no further calls.
  if (Sdl().SDL_GetTicks64() - m_rumbleSent >= kRumbleMs / 2) SetRumble(m_low, m_high);
}
