// The toolbox's panes and the arrangement of its child windows.
#include "editor/toolbox/ToolboxPanes.h"

#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxList.h"

CToolboxPane::~CToolboxPane() {
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
}

bool CToolboxPane::Create(Window* parent, const CRect& rect, UINT id) {
  WindowCreateParams params;
  params.title = "Toolbox pane";
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  m_hWnd = Window::Create(params, this);
  return m_hWnd != nullptr;
}

void CToolboxSearchBar::Reset(int) {}

void CToolboxTagBar::Layout(bool, bool) {}
int CToolboxTagBar::Width() { return 0; }
void CToolboxTagBar::ClearSelection() {}
void CToolboxTagBar::Redraw() {}

void CToolboxFilterPane::Layout(int) {}
void CToolboxFilterPane::DeselectAll(bool) {}
void CToolboxFilterPane::Redraw() {}

// The search bar across the top, the list below it.
void CToolbox::Layout() {
  Window* window = GetWindow();
  if (!window) return;
  const CRect client = window->GetClientRect();
  if (client.IsRectEmpty()) return;
  if (m_searchBar && m_searchBar->GetWindow())
    m_searchBar->GetWindow()->Move(CRect(0, 0, client.Width(), kSearchBarHeight));
  if (m_list && m_list->GetWindow())
    m_list->GetWindow()->Move(CRect(0, kSearchBarHeight, client.Width(), client.Height()));
}
