// The schematic window's question whether a point lies over the toolbox's item list, where a
// selection dragged out of the window is taken into the toolbox.
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/window/SchematicWnd.h"

bool CSchematicWnd::IsOverToolboxItems(CPoint client) const {
  Window* own = GetWindow();
  Window* list = m_pToolbox && m_pToolbox->GetList() ? m_pToolbox->GetList()->GetWindow() : nullptr;
  if (!own || !list || !list->IsVisible()) return false;
  const CPoint inList = list->ScreenToClient(own->ClientToScreen(client));
  return list->GetClientRect().PtInRect(inList);
}
