// The schematic window's side of the toolbox: attaching it and the calls the window makes into it.
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/window/SchematicWnd.h"

void CSchematicWnd::SetToolbox(CToolbox* toolbox) {
  if (toolbox == m_pToolbox) return;
  CToolbox* old = m_pToolbox;
  m_pToolbox = toolbox;
  SetMenuToolbox(toolbox);
  // The toolbox let go of still points here: it forgets this window too.
  if (old && old->GetSchematicWnd() == this) old->SetSchematicWnd(nullptr);
  if (toolbox) toolbox->SetSchematicWnd(this);
}
