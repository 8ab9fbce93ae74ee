#pragma once
// The pointer's screen position, the monitor work area and the keyboard's key state, in the shape
// the platform's USER functions give them.
#include <cstdint>

#include "platform/base/Geometry.h"

class Window;

// Screen position of the pointer as the window system last saw it.
bool GetCursorPos(CPoint* point);
// Moves the pointer (and the real one on a display).
bool SetCursorPos(int x, int y);

// The work area (screen pixels, task bars left out) of the monitor nearest to the window; with no
// window, the screen's. A work area set for headless runs wins over the back end's.
CRect GetMonitorWorkArea(const Window* window);
void SetHeadlessWorkArea(const CRect& area);
// Where a dialog of the size goes: centred over the owner's top-level window (null: the work
// area), kept inside the work area.
CPoint CentredInWorkArea(const Window* owner, CSize size);
void ClearHeadlessWorkArea();

// The key state of a virtual key: the high bit (negative result) while the key is down. Virtual
// keys 1 and 2 are the left and right mouse buttons.
int16_t GetKeyState(int virtualKey);
// The virtual key and shift state that type a character on a US keyboard layout: low byte the
// key, high byte the shift state (1 Shift); -1 when no key types it.
int16_t VkKeyScanA(char character);
