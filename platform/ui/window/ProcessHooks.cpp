/*
 * Provides two input filters and the functions that set them on, or clear them from, the window
 * system. The keyboard filter decides whether a message is swallowed; the message filter rewrites
 * the message in place.
 */
#include "platform/ui/window/ProcessHooks.h"

#include "platform/ui/window/Window.h"

bool ModifierRepeatKeyboardHook(UINT virtualKey, LPARAM keyData) {
  if (virtualKey != VK_SHIFT && virtualKey != VK_CONTROL && virtualKey != VK_MENU) return false;
  const uint32_t data = static_cast<uint32_t>(keyData);
  const bool transition = (data >> 31) & 1;
  const bool previous = (data >> 30) & 1;
  // A first press has both bits 0 and a release has both 1, so they pass; a repeat has transition
  // 0 and previous 1 and is swallowed.
  return transition != previous;
}

void WheelToWindowUnderCursorHook(Message& message) {
  if (message.message != WM_MOUSEWHEEL) return;
  WindowSystem& system = WindowSystem::Instance();
  if (system.GetCapture()) return;
  CPoint cursor = system.GetCursorPos();
  Window* under = system.WindowFromPoint(cursor);
  if (!under || under == message.hwnd) return;
  // Position and lParam are rewritten with the target, so all three describe the same cursor
  // reading.
  message.hwnd = under;
  message.point = cursor;
  message.lParam = MAKELPARAM(cursor.x, cursor.y);
}

void InstallProcessHooks(bool messageHook, bool keyboardHook) {
  if (messageHook) WindowSystem::Instance().SetMessageHook(WheelToWindowUnderCursorHook);
  if (keyboardHook) WindowSystem::Instance().SetKeyboardHook(ModifierRepeatKeyboardHook);
}

void RemoveProcessHooks(bool messageHook, bool keyboardHook) {
  if (keyboardHook) WindowSystem::Instance().SetKeyboardHook(nullptr);
  if (messageHook) WindowSystem::Instance().SetMessageHook(nullptr);
}
