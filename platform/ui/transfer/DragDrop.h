#pragma once
// Dragging data between windows of this process: the source calls DoDragDrop from its mouse
// handler and gets back what the drop did; windows registered as drop targets are told as the
// pointer passes over them (or over their children) and when the button is released. While the
// drag runs the mouse is held, keys reach no window (Escape cancels, Ctrl asks for a copy), and
// the cursor shows the effect: the no-entry sign for none, a cross for a copy, the arrow for a move.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/window/WindowMessages.h"
#include "platform/ui/transfer/Clipboard.h"

class Window;

using DROPEFFECT = uint32_t;
enum : DROPEFFECT { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2 };

// The data being dragged, by clipboard format.
struct DragData {
  std::map<ClipboardFormat, std::vector<uint8_t>> formats;
  bool Has(ClipboardFormat format) const { return formats.count(format) != 0; }
};

class IDropTarget {
 public:
  virtual ~IDropTarget() = default;
  // The pointer entered or moved over the target (client coordinates); answers the effect it
  // would take given the keys held (MK_CONTROL asks for a copy).
  virtual DROPEFFECT OnDragEnter(Window& window, const DragData& data, UINT keyState, CPoint point) = 0;
  virtual DROPEFFECT OnDragOver(Window& window, const DragData& data, UINT keyState, CPoint point) = 0;
  virtual void OnDragLeave(Window& window) = 0;
  // The button was released over the target; true when it took the data.
  virtual bool OnDrop(Window& window, const DragData& data, DROPEFFECT effect, CPoint point) = 0;
};

// Registers (or with null removes) the drop target of a window; remove it before the window goes.
void RegisterDropTarget(Window* window, IDropTarget* target);
// Runs the drag until the left button is released or Escape is pressed; the effect the drop took
// (DROPEFFECT_NONE when cancelled or dropped nowhere).
DROPEFFECT DoDragDrop(const DragData& data, DROPEFFECT allowed);
