// The toolbox's item list: keeps the shown items and the current item.
#include "editor/toolbox/ToolboxList.h"

#include <algorithm>

#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"

CToolboxList::CToolboxList(CToolbox* owner) : m_owner(owner) {}

CToolboxList::~CToolboxList() {
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
}

bool CToolboxList::Create(Window* parent, const CRect& rect, UINT id) {
  WindowCreateParams params;
  params.title = "Toolbox list";
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  m_hWnd = Window::Create(params, this);
  return m_hWnd != nullptr;
}

void CToolboxList::TakeFocus() {
  if (Window::IsWindow(m_hWnd)) WindowSystem::Instance().SetFocus(m_hWnd);
}

void CToolboxList::SetItems(const std::vector<CGOToolboxItem*>& items) {
  m_items = items;
  LayoutItems();
}

void CToolboxList::LayoutItems() {
  if (m_currentItem && std::find(m_items.begin(), m_items.end(), m_currentItem) == m_items.end()) {
    m_currentItem = nullptr;
    m_currentChanged = true;
  }
}

void CToolboxList::SetScrollOffset(float offset) { m_scrollOffset = std::min(offset, 0.0f); }

float CToolboxList::ScrollFraction(float) const { return 0.0f; }

void CToolboxList::SetCurrentItem(CGOToolboxItem* item, bool animate) {
  if (!item || std::find(m_items.begin(), m_items.end(), item) == m_items.end()) {
    if (m_currentItem) m_currentChanged = true;
    m_currentItem = nullptr;
    return;
  }
  if (item != m_currentItem) m_currentChanged = true;
  m_currentItem = item;
  ScrollToItem(item, animate);
}

void CToolboxList::ScrollToItem(CGOToolboxItem*, bool) {}

float CToolboxList::SmoothScroll(float, float) { return 0.0f; }

void CToolboxList::UpdatePreviews() {}

void CToolboxList::Redraw(bool) { m_backBuffer.DropCachedBitmap(); }

void CToolboxList::SetProgress(float progress) { m_progress = progress; }

bool CToolboxList::OnMessage(Window&, const Message&, LRESULT*) { return false; }

void CToolboxList::OnPaint(Window&, Gdiplus::Graphics&, const CRect&) {}
