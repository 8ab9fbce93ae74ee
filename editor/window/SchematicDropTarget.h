#pragma once
// The schematic window's drop target: it forwards each step of a drag to the window and keeps the
// answer of the last drag-over with its key state and point, so that repeated notices while
// neither the mouse nor the keys change (sources send them on every tick) ask the window once. A
// drag that enters starts with an empty cache. Drags inside the process arrive through the
// platform's drop-target interface, drags from other programs as file-drag steps, which become
// the same data (a file list, text, or a PNG picture) and take the same way.
#include "platform/ui/transfer/DragDrop.h"
#include "platform/ui/transfer/FileDrag.h"

class CSchematicDropTarget : public IDropTarget {
 public:
  // The registered clipboard format that holds a dragged PNG picture's bytes.
  static ClipboardFormat PngFormat();
  // A drag from another program as drag data: the file list as CF_HDROP (names ended by zero
  // bytes), text as CF_TEXT with its terminating zero, a picture under PngFormat().
  static DragData DataOf(const FileDragInfo& info);

  explicit CSchematicDropTarget(IDropTarget& window) : m_window(window) {}

  DROPEFFECT OnDragEnter(Window& window, const DragData& data, UINT keyState, CPoint point) override;
  DROPEFFECT OnDragOver(Window& window, const DragData& data, UINT keyState, CPoint point) override;
  void OnDragLeave(Window& window) override;
  bool OnDrop(Window& window, const DragData& data, DROPEFFECT effect, CPoint point) override;
  // One step of a drag from another program: its first "over" enters the drag.
  void OnExternalDrag(Window& window, FileDragStep step, const FileDragInfo& info);

  UINT GetLastKeyState() const { return m_lastKeyState; }
  CPoint GetLastPoint() const { return m_lastPoint; }
  DROPEFFECT GetLastEffect() const { return m_lastEffect; }

 private:
  void Empty();

  IDropTarget& m_window;
  UINT m_lastKeyState = 0;
  CPoint m_lastPoint{-999, -999};
  DROPEFFECT m_lastEffect = DROPEFFECT_NONE;
  bool m_externalDrag = false;  // a drag from another program has entered
};
