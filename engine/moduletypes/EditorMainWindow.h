#pragma once
// The editing application's main window as the engine and its components reach it: notifications
// with the codes below go to it when the editor shows a schematic window and no hosting
// application's interface takes the request instead.
#include <cstdint>

#include "platform/ui/window/WindowMessages.h"

class IEngineEditor;
class Window;

// The notification codes the editing application's main window understands.
constexpr unsigned kZoomNotification = 99004;
constexpr unsigned kFullScreenNotification = 99005;

// The record sent with the zoom notification: the standard header, the factor and a zero byte.
// A factor of 0 keeps the zoom and fits the window to the shown panel anew (a panel was resized).
struct ZoomNotification {
  NMHDR header;
  float factor;
  uint8_t flag;
};

// The main window while the editor runs with a schematic window, else null.
Window* EditorMainWindow(IEngineEditor* editor);

// Sends the zoom notification with the factor to the main window; false when there is none.
bool SendZoomNotification(IEngineEditor* editor, float factor);
