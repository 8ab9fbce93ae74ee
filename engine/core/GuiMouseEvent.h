#pragma once
// The mouse record handed to a component's mouse handler and along View chains.
#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

// Event kinds, as the schematic window and the panel window number them.
enum GuiMouseEventKind : int32_t {
  GMEK_LeftDown = 0,     // a left-button press; ends a mouse capture held by a link
  GMEK_LeftUp = 1,       // a left-button release (after the capture end)
  GMEK_CaptureEnd = 2,   // release of a captured mouse: reaches only links that carry the capture
  GMEK_Move = 3,         // a move without capture: panels pass it on only when asked to
  GMEK_CapturedMove = 4, // move of a captured mouse: reaches only links that carry the capture
  GMEK_RightDown = 5,
  GMEK_RightUp = 6,
  GMEK_LeftDoubleClick = 7,
  GMEK_RightDoubleClick = 8,
  GMEK_Wheel = 9,          // the wheel, for the component under the pointer
  GMEK_CapturedWheel = 10, // the wheel, for the component that holds the mouse
  GMEK_FilesDragOver = 11,  // files dragged over the component
  GMEK_FilesLeft = 12,      // dragged files left the component
  GMEK_FilesDropped = 13,   // files dropped on the component
};

// The kinds a button press of a window makes, in order, written into kinds; returns how many (0
// for any other message). In every window that shows panels a double click is the press and then
// the double click.
int PressEventKinds(unsigned message, int32_t kinds[2]);

class CGuiMouseEvent {
 public:
  int32_t kind = GMEK_LeftDown;
  Gdiplus::PointF position;      // grid units
  float gridSize = 8.0f;         // pixels per grid unit
  float wheel = 0.0f;            // wheel notches (wheel delta / 120)
  bool handled = false;          // set by the component that takes the event
  bool stop = false;             // ends the walk over further links of a View output
  std::vector<CString> droppedFiles;
};

// The answer to a hit query: the cursor to show and a tooltip, owned by the answering component.
// It travels as the opaque CMousePositionInfo, whose first field is the cursor kind.
struct GuiHitInfo {
  int32_t cursor = -1;  // CursorKind
  CString tooltip;
};

class CMousePositionInfo;
inline CMousePositionInfo* AsPositionInfo(GuiHitInfo* info) { return reinterpret_cast<CMousePositionInfo*>(info); }
inline const GuiHitInfo* AsHitInfo(const CMousePositionInfo* info) {
  return reinterpret_cast<const GuiHitInfo*>(info);
}
