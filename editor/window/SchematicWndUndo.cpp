// The application's undo and redo: one user step of the window's undo stack, taken only while no
// gesture runs (a drag holds components and links that a step could take away).
#include "editor/window/SchematicWnd.h"

bool CSchematicWnd::Undo() {
  if (m_dragMode != DragNone || m_pressPending || !m_captureHandle.IsEmpty()) return false;
  if (m_undoStack.Undo().actions == 0) return false;
  RedrawAll();
  RefreshHover();
  return true;
}

bool CSchematicWnd::Redo() {
  if (m_dragMode != DragNone || m_pressPending || !m_captureHandle.IsEmpty()) return false;
  if (m_undoStack.Redo().actions == 0) return false;
  RedrawAll();
  RefreshHover();
  return true;
}
