// The schematic window's drop target and its drag-over cache.
#include "editor/window/SchematicDropTarget.h"

// Hands drag steps to the wrapped target, so that in-process and external drags meet in the same
// handlers. External steps are first converted by DataOf, and m_externalDrag decides whether an
// Over step enters the drag or continues it. Entering resets the cache; leaving and dropping do
// not touch it.
ClipboardFormat CSchematicDropTarget::PngFormat() { return Clipboard::RegisterFormat("PNG"); }

DragData CSchematicDropTarget::DataOf(const FileDragInfo& info) {
  DragData data;
  if (!info.files.empty()) {
    std::vector<uint8_t>& list = data.formats[CF_HDROP];
    for (const std::string& file : info.files) {
      list.insert(list.end(), file.begin(), file.end());
      list.push_back(0);
    }
    // A second zero closes the list: "a" and "bc" become a, 0, b, c, 0, 0.
    list.push_back(0);
  }
  if (info.hasText) {
    std::vector<uint8_t>& text = data.formats[CF_TEXT];
    text = info.text;
    text.push_back(0);
  }
  if (info.hasPng) data.formats[PngFormat()] = info.png;
  return data;
}

void CSchematicDropTarget::Empty() {
  m_lastKeyState = 0;
  // Key state 0 also occurs in real drags, as external steps pass it, so this far-off point is
  // what keeps the first drag-over from matching the cache.
  m_lastPoint = CPoint(-999, -999);
  m_lastEffect = DROPEFFECT_NONE;
}

DROPEFFECT CSchematicDropTarget::OnDragEnter(Window& window, const DragData& data, UINT keyState, CPoint point) {
  Empty();
  return m_window.OnDragEnter(window, data, keyState, point);
}

DROPEFFECT CSchematicDropTarget::OnDragOver(Window& window, const DragData& data, UINT keyState, CPoint point) {
  // The data is not compared: within one drag, just the keys and the point can change the answer.
  if (keyState == m_lastKeyState && point == m_lastPoint) return m_lastEffect;
  m_lastEffect = m_window.OnDragOver(window, data, keyState, point);
  m_lastKeyState = keyState;
  m_lastPoint = point;
  return m_lastEffect;
}

void CSchematicDropTarget::OnDragLeave(Window& window) { m_window.OnDragLeave(window); }

bool CSchematicDropTarget::OnDrop(Window& window, const DragData& data, DROPEFFECT effect, CPoint point) {
  return m_window.OnDrop(window, data, effect, point);
}

void CSchematicDropTarget::OnExternalDrag(Window& window, FileDragStep step, const FileDragInfo& info) {
  switch (step) {
    case FileDragStep::Over:
      // The window's enter handler answers as a drag-over does.
      if (!m_externalDrag) {
        m_externalDrag = true;
        OnDragEnter(window, DataOf(info), 0, info.client);
      } else {
        OnDragOver(window, DataOf(info), 0, info.client);
      }
      break;
    case FileDragStep::Left:
      m_externalDrag = false;
      OnDragLeave(window);
      break;
    case FileDragStep::Dropped:
      // Cleared before the call, so an Over step that arrives during or after the drop enters a
      // new drag.
      m_externalDrag = false;
      // The window ends the drag itself after a drop.
      OnDrop(window, DataOf(info), DROPEFFECT_COPY, info.client);
      break;
  }
}
