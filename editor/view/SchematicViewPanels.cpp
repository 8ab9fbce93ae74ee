// The schematic view's side panels: attaching the navigation and zoom panels, and telling them of
// a new zoom, navigation path or scroll.
#include "editor/view/SchematicView.h"
#include "editor/view/ViewPanels.h"

// Keeps the attached panels in step with the view. Both setters store the new pointer before
// calling either panel: SetView tells the view in turn, and that repeated call then ends at the
// equality test. UpdatePanels compares a fresh snapshot with m_panelState and passes on just the
// differences.
void CSchematicView::SetNavigationPanel(IViewNavigationPanel* panel) {
  if (panel == m_pNavigationPanel) return;
  IViewNavigationPanel* old = m_pNavigationPanel;
  m_pNavigationPanel = panel;
  // A panel that has already moved to another view keeps that view.
  if (old && old->GetView() == this) old->SetView(nullptr);
  if (panel) panel->SetView(this);
}

void CSchematicView::SetZoomPanel(IViewZoomPanel* panel) {
  if (panel == m_pZoomPanel) return;
  IViewZoomPanel* old = m_pZoomPanel;
  m_pZoomPanel = panel;
  if (old && old->GetView() == this) old->SetView(nullptr);
  if (panel) {
    panel->SetView(this);
    if (m_pZoomPanel == panel) panel->SetZoom(GetGridSize());
  }
}

void CSchematicView::RefreshNavigationPanel(bool currentOnly, bool dropPreviews) {
  if (!m_pNavigationPanel) return;
  if (dropPreviews) {
    if (!currentOnly)
      for (auto& entry : m_history) entry->preview.reset();
    else if (m_historyIndex >= 0 && m_historyIndex < static_cast<int>(m_history.size()))
      m_history[m_historyIndex]->preview.reset();
  }
  // The previews were dropped above, in the history entries themselves, so the panel gets false.
  m_pNavigationPanel->Refresh(currentOnly, false);
}

void CSchematicView::UpdatePanels() {
  SPanelState now;
  // Without an engine the grid is -1, which sends no zoom but makes the next real grid size count
  // as a change.
  now.grid = m_pSynth ? GetGridSize() : -1.0f;
  now.index = m_historyIndex;
  now.entries = m_history.size();
  now.module = m_pSynth ? GetShownModule().inst : nullptr;
  if (m_pSynth) GetScroll(now.scroll);
  const SPanelState was = m_panelState;
  m_panelState = now;
  if (m_pZoomPanel && now.grid > 0.0f && now.grid != was.grid) m_pZoomPanel->SetZoom(now.grid);
  if (!m_pNavigationPanel) return;
  const bool path = now.index != was.index || now.entries != was.entries || now.module != was.module;
  if (path) {
    m_pNavigationPanel->Layout();
    m_pNavigationPanel->Refresh(false, false);
    m_pNavigationPanel->EnsureVisible(now.index, true);
  } else if (now.grid != was.grid || !now.scroll.Equals(was.scroll)) {
    m_pNavigationPanel->Refresh(true, false);
  }
}
