#pragma once
// The two input hooks the library installs on its UI thread at load: held modifier keys send one
// key-down instead of a stream of repeats, and the mouse wheel goes to the window under the cursor.
#include "platform/ui/window/WindowMessages.h"

// Keyboard hook: true (swallow) for a Shift, Control or Alt message whose transition state (bit 31
// of the key data) differs from its previous key state (bit 30).
bool ModifierRepeatKeyboardHook(UINT virtualKey, LPARAM keyData);
// Message hook: a wheel message goes to the window under the cursor when that window exists,
// differs from the message's window and no window has captured the mouse.
void WheelToWindowUnderCursorHook(Message& message);

void InstallProcessHooks(bool messageHook, bool keyboardHook);
void RemoveProcessHooks(bool messageHook, bool keyboardHook);
