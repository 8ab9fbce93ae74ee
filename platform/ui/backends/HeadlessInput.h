#pragma once
// Synthetic input for the headless back end (tests and scripted runs): positions in a window's
// client coordinates, turned into screen input and routed like real input.
#include <string>
#include <vector>

#include "platform/ui/window/Window.h"

namespace HeadlessInput {

enum class Button { Left, Right, Middle };

void MouseMove(Window* window, CPoint client, UINT keyFlags = 0);
void MouseDown(Window* window, CPoint client, Button button = Button::Left, UINT keyFlags = 0);
void MouseUp(Window* window, CPoint client, Button button = Button::Left, UINT keyFlags = 0);
void DoubleClick(Window* window, CPoint client, Button button = Button::Left, UINT keyFlags = 0);
// Move, press and release.
void Click(Window* window, CPoint client, Button button = Button::Left, UINT keyFlags = 0);
void Wheel(Window* window, CPoint client, int delta, UINT keyFlags = 0);
void KeyDown(UINT virtualKey);
// A key pressed as a keyboard presses it: its key-down and the characters it types with the
// modifiers held (KeyTable.h), unless the key-down was taken.
void PressKey(UINT virtualKey);
void KeyUp(UINT virtualKey);
// Key down, a character for printable keys (unless the key-down was taken), key up.
void KeyPress(UINT virtualKey, UINT character = 0);
// Each character by the key that types it on a US keyboard (KeyTable.h), with Shift held for it;
// characters no key types (outside printable ASCII) go out as characters alone.
void TypeText(const char* ansi);
// Files dragged from the desktop: over a point of the window, out of it again, or dropped there.
void FileDragOver(Window* window, CPoint client, const std::vector<std::string>& files);
void FileDragLeave(Window* window);
void FileDrop(Window* window, CPoint client, const std::vector<std::string>& files);

}  // namespace HeadlessInput
