// The window's connector commands as components' faces issue them (a script component's grips,
// the external library component's row handle): the same undoable steps as the window's own.
#include "editor/window/SchematicWnd.h"

void CSchematicWnd::DoConnectorCommand(CInst* inst, int index, const CString& command) {
  if (!inst) return;
  DoConnectorCommand(CInstHandle(inst), index, command);
}
