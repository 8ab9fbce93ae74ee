// The schematic window's side of the toolbox: attaching it, the selection shown as toolbox items,
// "Add to Toolbox", toolbox items dropped onto the schematic and the list repaints.
#include <algorithm>

#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"

// Links a schematic window to a toolbox and carries selections and dropped items between the two.
// Attachment is mutual: each side stores its pointer before it calls the other, so the return call
// finds nothing to change and the recursion ends. Selection changes are gathered into a posted
// message, while the show and match methods replace the toolbox's selection items and then refresh
// its view. In the other direction, dropped toolbox items become instances in the shown module,
// and the primitive types among them go back to the recent list.
void CSchematicWnd::SetToolbox(CToolbox* toolbox) {
  if (toolbox == m_pToolbox) return;
  CToolbox* old = m_pToolbox;
  m_pToolbox = toolbox;
  SetMenuToolbox(toolbox);
  // The toolbox let go of still points here: it forgets this window too.
  if (old && old->GetSchematicWnd() == this) old->SetSchematicWnd(nullptr);
  if (toolbox) toolbox->SetSchematicWnd(this);
}

bool CSchematicWnd::ToolboxHasFocus() const {
  Window* toolbox = m_pToolbox ? m_pToolbox->GetWindow() : nullptr;
  if (!toolbox) return false;
  // Climbs from the focused window through its parents, so focus in the search bar or another
  // child counts as focus in the toolbox.
  for (Window* w = WindowSystem::Instance().GetFocus(); w; w = w->GetParent())
    if (w == toolbox) return true;
  return false;
}

void CSchematicWnd::RefreshToolboxItems() {
  if (m_pToolbox) m_pToolbox->GetList()->Redraw(false);
}

void CSchematicWnd::ShowSelectionInToolbox() {
  if (!m_pToolbox) return;
  const HandleList& selection = m_view.GetSelection();
  if (selection.empty()) {
    m_pToolbox->ClearSelectionItems();
  } else {
    m_pToolbox->ShowSelectionItems(std::vector<CInstHandle>(selection.begin(), selection.end()));
  }
  // Both branches have emptied the list by now, since ShowSelectionItems also starts by clearing;
  // this call fills it again from the new source.
  m_pToolbox->UpdateSelectionView();
  RefreshToolboxItems();
}

void CSchematicWnd::OnSelectionChanged() {
  // One posted message stands for a burst of changes: while the pending flag is set, further calls
  // return here.
  if (!m_pToolbox || m_toolboxSelectionPending || !Window::IsWindow(m_hWnd)) return;
  m_toolboxSelectionPending = true;
  m_hWnd->PostMessage(kToolboxSelectionMessage);
}

// Ctrl+Shift+T: the toolbox shows one item for each distinct kind of the selection, or, when it
// shows them already (or nothing is selected), its catalogue again.
void CSchematicWnd::MatchToolboxToSelection() {
  if (!m_pToolbox) return;
  const HandleList kinds = m_view.GetSelection().empty() ? HandleList() : m_view.CollectDistinctKinds(m_view.GetSelection());
  const std::vector<CGOToolboxItem*>& shown = m_pToolbox->GetSelectionItems();
  // The size test comes first and keeps shown[k] in range. Kinds are compared by position, so the
  // same kinds in another order count as different.
  bool same = kinds.size() == shown.size();
  for (size_t k = 0; same && k < kinds.size(); ++k) {
    const CGOToolboxItem* item = shown[k];
    same = item->IsModuleItem() ? kinds[k].IsModule()
                                : !kinds[k].IsModule() && kinds[k].GetTypeId() == item->GetTypeId();
  }
  if (kinds.empty() || same) {
    m_pToolbox->ClearSelectionItems();
  } else {
    m_pToolbox->ShowSelectionItems(std::vector<CInstHandle>(kinds.begin(), kinds.end()));
  }
  m_pToolbox->UpdateSelectionView();
  RefreshToolboxItems();
}

bool CSchematicWnd::AddSelectionToToolbox() {
  if (!m_pToolbox) return false;
  const HandleList& selection = m_view.GetSelection();
  m_pToolbox->AddModules(std::vector<CInstHandle>(selection.begin(), selection.end()));
  return true;
}

bool CSchematicWnd::DropToolboxItems(const std::vector<CGOToolboxItem*>& items, const Gdiplus::PointF& position) {
  if (!IsEditorRunMode() || m_view.GetShownModule().IsEmpty()) return false;
  HandleList placed;
  // Type ids are kept rather than item pointers, so the recent-list update after DropHandles does
  // not touch the items again.
  std::vector<int> primitives;
  for (CGOToolboxItem* item : items) {
    if (!item) continue;
    CInstHandle h;
    if (CModule* module = item->GetModule()) {
      h = m_view.AddModuleAt(position, module, nullptr);
    } else if (item->IsPrimitiveItem()) {
      h = CreateComponentAt(position, item->GetTypeId(), nullptr);
      if (!h.IsEmpty()) primitives.push_back(item->GetTypeId());
    }
    // An empty handle skips just this item; the drop succeeds when at least one item was placed.
    if (!h.IsEmpty()) placed.push_back(h);
  }
  if (placed.empty()) return false;
  DropHandles(placed);
  if (m_pToolbox) {
    for (int type : primitives) m_pToolbox->AddRecentType(type);
    RefreshToolboxItems();
  }
  return true;
}

CModule* CSchematicWnd::FindToolboxSystemModule(const CString& name) const {
  CGOToolboxItem* item = m_pToolbox ? m_pToolbox->FindSystemModuleItem(name) : nullptr;
  return item ? item->GetModule() : nullptr;
}

CInstHandle CSchematicWnd::CreateToolboxModuleAt(const Gdiplus::PointF& position, int creationId, CInstCustom* module) {
  const char* name = nullptr;
  switch (creationId) {
    case -9: name = "Trigger Counter"; break;
    case -16: name = "Display Window"; break;
    case -5: name = "Poly Readout"; break;
    // -6 and -39 share one module; an id without a case gives an empty handle.
    case -6:
    case -39: name = "Mono Readout"; break;
    default: return CInstHandle();
  }
  CGOToolboxItem* item = m_pToolbox ? m_pToolbox->FindSystemModuleItem(name) : nullptr;
  if (!item) return CInstHandle();
  const float g = m_view.GetGridSize();
  // Shifts by one grid step in each axis: with a grid of 10, (100, 100) becomes (110, 90).
  // GetModule() is not null here, because FindSystemModuleItem matches only items that have a
  // module.
  return m_view.AddModuleAt(Gdiplus::PointF(position.X + g, position.Y - g), item->GetModule(),
                            module ? &module : nullptr);
}
