// The toolbox window: creation, attachment to a schematic window, the child windows.
#include "editor/toolbox/Toolbox.h"

#include <unordered_set>

#include "editor/toolbox/ToolboxCatalogue.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/toolbox/ToolboxPanes.h"
#include "editor/window/SchematicWnd.h"

namespace {
// Toolboxes that exist, for loops that let other handlers run meanwhile.
std::unordered_set<const CToolbox*>& LiveToolboxes() {
  static std::unordered_set<const CToolbox*> live;
  return live;
}
}  // namespace

CToolbox::CToolbox()
    : m_list(std::make_unique<CToolboxList>(this)),
      m_searchBar(std::make_unique<CToolboxSearchBar>(this)),
      m_tagBar(std::make_unique<CToolboxTagBar>(this)),
      m_filterPane(std::make_unique<CToolboxFilterPane>(this)) {
  LiveToolboxes().insert(this);
}

CToolbox::~CToolbox() {
  LiveToolboxes().erase(this);
  SetSchematicWnd(nullptr);
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
  m_recentItems.clear();
  DeleteItems(m_selectionItems);
  DeleteItems(m_allItems);
}

bool CToolbox::IsAlive(const CToolbox* toolbox) { return toolbox && LiveToolboxes().count(toolbox) != 0; }

bool CToolbox::Create(Window* parent, const CRect& rect, bool visible) {
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
  WindowCreateParams params;
  params.title = "Toolbox";
  params.rect = rect;
  params.parent = parent;
  params.visible = visible;
  m_hWnd = Window::Create(params, this);
  if (!m_hWnd) return false;
  const CRect none(0, 0, 0, 0);
  m_searchBar->Create(m_hWnd, none, kSearchBarId);
  m_tagBar->Create(m_hWnd, none, kTagBarId);
  m_filterPane->Create(m_hWnd, none, kFilterPaneId);
  m_list->Create(m_hWnd, none, kListId);
  Layout();
  return true;
}

void CToolbox::DeleteItems(std::vector<CGOToolboxItem*>& items) {
  for (CGOToolboxItem* item : items) delete item;
  items.clear();
}

void CToolbox::SetSchematicWnd(CSchematicWnd* window) {
  if (window == m_pSchematicWnd) return;
  CSchematicWnd* old = m_pSchematicWnd;
  m_pSchematicWnd = window;
  if (old && old->GetToolbox() == this) old->SetToolbox(nullptr);
  if (window) window->SetToolbox(this);
}

std::vector<CString> CToolbox::GetRecentItemNames() { return {}; }
std::vector<CString> CToolbox::GetFlaggedItemNames() { return {}; }

bool CToolbox::OnMessage(Window&, const Message& message, LRESULT*) {
  if (message.message == WM_SIZE) Layout();
  return false;
}
