/*
 * Feeds synthetic mouse, keyboard and file-drag input to the window layer. Mouse helpers convert a
 * client point to a screen point and go through the WindowSystem's dispatch, so the given window
 * only supplies coordinates and is not passed on as the target. Key helpers consult the keys the
 * system holds down, so a modifier must be pressed before the key it affects. File drags bypass
 * that dispatch and go straight to the given window.
 */
#include "platform/ui/backends/HeadlessInput.h"

#include "platform/ui/transfer/FileDrag.h"
#include "platform/ui/backends/KeyTable.h"

namespace HeadlessInput {

namespace {
UINT DownMessage(Button b) { return b == Button::Left ? WM_LBUTTONDOWN : b == Button::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN; }
UINT UpMessage(Button b) { return b == Button::Left ? WM_LBUTTONUP : b == Button::Right ? WM_RBUTTONUP : WM_MBUTTONUP; }
UINT DoubleMessage(Button b) { return b == Button::Left ? WM_LBUTTONDBLCLK : b == Button::Right ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK; }
UINT ButtonFlag(Button b) { return b == Button::Left ? MK_LBUTTON : b == Button::Right ? MK_RBUTTON : MK_MBUTTON; }
// Without a window the point is taken as a screen point already.
CPoint Screen(Window* w, CPoint client) { return w ? w->ClientToScreen(client) : client; }
}  // namespace

void MouseMove(Window* window, CPoint client, UINT keyFlags) {
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, Screen(window, client), keyFlags);
}
void MouseDown(Window* window, CPoint client, Button button, UINT keyFlags) {
  // A press carries its own button's flag and the release does not, as in Windows, where the flags
  // describe the state after the event.
  WindowSystem::Instance().DispatchMouse(DownMessage(button), Screen(window, client), keyFlags | ButtonFlag(button));
}
void MouseUp(Window* window, CPoint client, Button button, UINT keyFlags) {
  WindowSystem::Instance().DispatchMouse(UpMessage(button), Screen(window, client), keyFlags);
}
// Sends move, down, up, double-click, up: the second press arrives as the double-click message in
// place of another down message.
void DoubleClick(Window* window, CPoint client, Button button, UINT keyFlags) {
  Click(window, client, button, keyFlags);
  WindowSystem::Instance().DispatchMouse(DoubleMessage(button), Screen(window, client), keyFlags | ButtonFlag(button));
  MouseUp(window, client, button, keyFlags);
}
void Click(Window* window, CPoint client, Button button, UINT keyFlags) {
  CPoint screen = Screen(window, client);
  // The move comes first, so the pointer is already at the point when the button goes down, as
  // with a real mouse.
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, screen, keyFlags);
  WindowSystem::Instance().DispatchMouse(DownMessage(button), screen, keyFlags | ButtonFlag(button));
  WindowSystem::Instance().DispatchMouse(UpMessage(button), screen, keyFlags);
}
void Wheel(Window* window, CPoint client, int delta, UINT keyFlags) {
  WindowSystem::Instance().DispatchMouse(WM_MOUSEWHEEL, Screen(window, client), keyFlags, delta);
}
void KeyDown(UINT virtualKey) { WindowSystem::Instance().DispatchKey(WM_KEYDOWN, virtualKey); }
void KeyUp(UINT virtualKey) { WindowSystem::Instance().DispatchKey(WM_KEYUP, virtualKey); }
namespace {

// A key press with its characters, Alt's or Ctrl's when one of them alone is held.
void DispatchPress(UINT virtualKey, const std::string& characters) {
  WindowSystem& system = WindowSystem::Instance();
  // With both held, neither flag is set; Windows treats that pair as AltGr, which types
  // characters.
  const bool alt = system.IsKeyDown(VK_MENU) && !system.IsKeyDown(VK_CONTROL);
  const bool ctrl = system.IsKeyDown(VK_CONTROL) && !system.IsKeyDown(VK_MENU);
  system.DispatchKeyPress(virtualKey, characters, alt, ctrl);
}

}  // namespace

// Sends no release, so the caller must follow with KeyUp. The characters come from the key and the
// Shift and Ctrl state at this moment.
void PressKey(UINT virtualKey) {
  WindowSystem& system = WindowSystem::Instance();
  DispatchPress(virtualKey, CharactersOfKey(virtualKey, system.IsKeyDown(VK_SHIFT), system.IsKeyDown(VK_CONTROL)));
}
// The text comes from the caller and not from the key. A zero character sends the key without
// text; a zero key sends the text with no release after it.
void KeyPress(UINT virtualKey, UINT character) {
  DispatchPress(virtualKey, character ? std::string(1, static_cast<char>(character)) : std::string());
  if (virtualKey) KeyUp(virtualKey);
}
void TypeText(const char* ansi) {
  WindowSystem& system = WindowSystem::Instance();
  for (const char* p = ansi; p && *p; ++p) {
    // The key a US keyboard types the character with, Shift held for it as a user holds it.
    const CharacterKey key = KeyOfCharacter(*p);
    // For 'A' with Shift up, this sends Shift down, the key with its text, the key's release, then
    // Shift up. A Shift the caller already holds is neither pressed again nor released.
    const bool shift = key.shift && !system.IsKeyDown(VK_SHIFT);
    if (shift) KeyDown(VK_SHIFT);
    // The cast keeps a byte such as 0xE9 at 233 where a signed char would be extended to a huge
    // number.
    KeyPress(key.virtualKey, static_cast<unsigned char>(*p));
    if (shift) KeyUp(VK_SHIFT);
  }
}

void FileDragOver(Window* window, CPoint client, const std::vector<std::string>& files) {
  SendFileDrag(window, FileDragStep::Over, client, files);
}
// A leave has no position or files, so the receiver gets a default point and an empty list.
void FileDragLeave(Window* window) { SendFileDrag(window, FileDragStep::Left, CPoint(), {}); }
void FileDrop(Window* window, CPoint client, const std::vector<std::string>& files) {
  SendFileDrag(window, FileDragStep::Dropped, client, files);
}

}  // namespace HeadlessInput
