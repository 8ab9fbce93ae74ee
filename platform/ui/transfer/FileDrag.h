#pragma once
// Files, text or a picture dragged from other programs over a window: one message for the three
// steps of a drag (over, left, dropped). lParam points at the FileDragInfo, valid during the call
// only. The paths are data for the receiver: nothing here opens or runs them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/window/WindowMessages.h"

enum : UINT { WM_FILEDRAG = WM_USER + 0x233 };

enum class FileDragStep : WPARAM { Over = 0, Left = 1, Dropped = 2 };

struct FileDragInfo {
  CPoint client;                   // pointer position in the window's client area
  std::vector<std::string> files;  // full paths (empty for Left)
  // A drag of no files: plain text (Windows-1252 bytes, no terminating zero) or a PNG file's bytes.
  bool hasText = false, hasPng = false;
  std::vector<uint8_t> text, png;
};

class Window;
// Sends one step of a file drag to a window (nothing when it is gone): the one path that both the
// synthetic drags of the headless back end and the X11 drags take.
void SendFileDrag(Window* window, FileDragStep step, CPoint client, const std::vector<std::string>& files);
void SendFileDrag(Window* window, FileDragStep step, const FileDragInfo& info);
