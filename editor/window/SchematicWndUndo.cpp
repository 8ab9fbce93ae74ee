// The application's undo and redo: one user step through the action runner (one recompile, the
// modified notice, the auto-save kept going), taken only while no gesture runs (a drag holds
// components and links that a step could take away).
#include "editor/window/SchematicWnd.h"

bool CSchematicWnd::StepUndoStack(bool forward) {
  if (m_dragMode != DragNone || m_pressPending || !m_captureHandle.IsEmpty()) return false;
  m_renameHandle = CInstHandle();
  m_hoverHandle = CInstHandle();
  if ((forward ? m_runner.Redo() : m_runner.Undo()).actions == 0) return false;
  RedrawAll();
  RefreshHover();
  return true;
}
