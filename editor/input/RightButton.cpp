// The schematic window's right button: press, release and double-click, and the three context
// menus it opens. Outside the editing application only the components' own GUI hears it.
#include "editor/input/RightButton.h"

#include <algorithm>

#include "editor/undo/ComponentActions.h"
#include "editor/window/EngineLock.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "engine/synth/Synth.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/menus/Menu.h"
#include "plugin/base/AppSettings.h"
#include "theme/controls/ToolTip.h"

using Gdiplus::PointF;

namespace RightButtonMenus {

void SetLinkMenuStates(Menu& menu, const CLinkHandle& link, bool bendPointUnderMouse) {
  const bool bends = link.HasBendPoints();
  menu.EnableItem(kInsertBendPoint, !bendPointUnderMouse);
  menu.EnableItem(kRemoveBendPoint, bendPointUnderMouse);
  menu.EnableItem(kRemoveAllBendPoints, bends);
  menu.EnableItem(kToggleStraight, bends);
  // Checked while the link is drawn curved.
  menu.CheckItem(kToggleStraight, !link.IsStraight());
}

void FillToolboxSubMenu(Menu* subMenu, const std::vector<CString>& names, UINT firstId) {
  if (!subMenu || names.empty()) return;
  subMenu->RemoveItemAt(0);
  for (size_t i = 0; i < names.size() && i < kMaxToolboxItems; ++i)
    subMenu->AppendItem(MF_STRING, firstId + static_cast<UINT>(i), names[i].GetString());
}

}  // namespace RightButtonMenus

namespace {

// The first sub-menu of a template, which is the menu shown; false when the template is missing.
bool LoadShownMenu(UINT id, Menu* shown) {
  Menu menu;
  if (!LoadMenuResource(id, &menu) || !menu.GetSubMenu(0)) return false;
  *shown = menu.GetSubMenu(0)->Clone();
  return true;
}

}  // namespace

void CSchematicWnd::OnRButtonDown(UINT keyFlags, CPoint point) {
  if (!Window::IsWindow(m_hWnd)) return;
  if (Window::IsWindow(m_pReturnFocusWnd)) WindowSystem::Instance().SetFocus(m_pReturnFocusWnd);
  const bool editor = IsEditorRunMode();
  // A right press during a move takes the proposed automatic links, unless the moved components
  // are parked back at their start.
  if (m_dragMode == DragMove) {
    if (!m_dragReturned && editor) {
      for (const SLinkCandidate& c : m_autoLinkCandidates)
        if (std::none_of(m_autoLinksAccepted.begin(), m_autoLinksAccepted.end(),
                         [&c](const SLinkCandidate& a) { return a.Equals(c); }))
          m_autoLinksAccepted.push_back(c);
      CommitAutoLinks();
    }
    return;
  }
  if (m_dragMode == DragResize || m_dragMode == DragLink || !m_captureHandle.IsEmpty()) return;
  const PointF p = ToSchematic(point);
  CInstHandle h;
  if (m_view.HitTestComponent(p, h)) {
    RightPressOnComponent(keyFlags, h, p, point);
    return;
  }
  if (!editor) return;
  // The hovered link, else the one under the press.
  CLink* link = m_linkHovered ? GetHoveredLink() : nullptr;
  if (!link) link = FindLinkAt(p);
  if (link) {
    ShowLinkMenu(link, point);
  } else if (CAppSettings::Instance().m_rightClickOutOfModule) {
    LeaveModule();
  } else {
    ShowEmptySpaceMenu(point);
  }
}

void CSchematicWnd::ShowLinkMenu(CLink* link, CPoint client) {
  Menu menu;
  if (!LoadShownMenu(kLinkMenu, &menu)) return;
  m_popupMenuOpen = true;
  m_linkHovered = false;
  // The menu's commands act on this link.
  m_linkHoverState.link = link;
  m_mousePos = client;
  const CLinkHandle h(link);
  const bool onBendPoint = h.HitBendPoint(ToSchematic(m_mousePos), m_view.GetGridSize(), nullptr) >= 0;
  RightButtonMenus::SetLinkMenuStates(menu, h, onBendPoint);
  WindowSystem::Instance().ReleaseCapture();
  // The window answers the link commands itself.
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, m_hWnd->ClientToScreen(client), m_hWnd);
}

void CSchematicWnd::ShowPanelMenu(CPoint client) {
  Menu menu;
  if (!LoadShownMenu(kPanelMenu, &menu)) return;
  m_popupMenuOpen = true;
  WindowSystem::Instance().ReleaseCapture();
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, m_hWnd->ClientToScreen(client), AfxGetMainWnd());
}

void CSchematicWnd::ShowEmptySpaceMenu(CPoint client) {
  Menu menu;
  if (!LoadShownMenu(kEmptySpaceMenu, &menu)) return;
  m_popupMenuOpen = true;
  if (m_pMenuToolbox) {
    RightButtonMenus::FillToolboxSubMenu(menu.GetSubMenu(1), m_pMenuToolbox->GetRecentItemNames(),
                                         RightButtonMenus::kFirstRecentItem);
    RightButtonMenus::FillToolboxSubMenu(menu.GetSubMenu(0), m_pMenuToolbox->GetFlaggedItemNames(),
                                         RightButtonMenus::kFirstFlaggedItem);
  }
  m_view.SetInsertPoint(PointF(static_cast<float>(client.x), static_cast<float>(client.y)));
  WindowSystem::Instance().ReleaseCapture();
  // Its commands belong to the application's main window.
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, m_hWnd->ClientToScreen(client), AfxGetMainWnd());
}

void CSchematicWnd::RightPressOnComponent(UINT keyFlags, const CInstHandle& h, const PointF& p, CPoint client) {
  const bool editor = IsEditorRunMode();
  const float g = m_view.GetGridSize();
  if (m_toolTip) m_toolTip->Hide();
  const int pin = h.PinAt(p, g);
  if (pin != -1 && editor && h.CanChangeConnectorType(pin)) {
    SetCursor(IDC_ARROW);
    // The connector-list popup opens for the component and pin at the press point on the screen,
    // and takes the focus and the mouse.
    ShowIOModifierPopup(this, m_hWnd->ClientToScreen(client), h, pin);
    return;
  }
  const bool guiHit = h.HitTestGui(p, g) != 0;
  // A press on an item of the front panel being edited is the panel's own (menu 106).
  bool handled = false;
  SGuiItemRef item;
  if (editor && !m_guiEdit.GetShownModule().IsEmpty() && m_guiEdit.GetShownModule() == h &&
      m_guiEdit.HitItem(p, g, item))
    handled = OnGuiRightPress(h, client);
  if (!guiHit && editor && !handled) {
    Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics text(&measure);
    if (!h.HitTestLabel(&text, p, g)) {
      if (keyFlags & MK_SHIFT) {
        m_view.SelectAt(static_cast<int>(p.X), static_cast<int>(p.Y), true);
      } else if (!m_view.IsSelected(h)) {
        m_view.SelectAt(static_cast<int>(p.X), static_cast<int>(p.Y), false);
      }
    }
  }
  if (!guiHit || handled) {
    if (!editor || handled) return;
    RedrawAll();
    m_mousePos = client;
    Menu menu;
    if (!LoadShownMenu(kComponentMenu, &menu)) return;
    m_popupMenuOpen = true;
    WindowSystem::Instance().ReleaseCapture();
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, m_hWnd->ClientToScreen(client), AfxGetMainWnd());
    return;
  }
  CEngineLock lock(m_view.GetEngine());
  if (m_captureHandle.IsEmpty()) m_captureHandle = h;
  h.SendRightDown(p, g);
}

void CSchematicWnd::OnRButtonUp(UINT keyFlags, CPoint point) {
  (void)keyFlags;
  EndPan();
  if (m_captureHandle.IsEmpty()) return;
  CEngineLock lock(m_view.GetEngine());
  const CInstHandle h = m_captureHandle;
  m_captureHandle = CInstHandle();
  h.SendRightUp(ToSchematic(point), m_view.GetGridSize());
}

void CSchematicWnd::OnRButtonDblClk(UINT keyFlags, CPoint point) {
  if (!Window::IsWindow(m_hWnd)) return;
  if (Window::IsWindow(m_pReturnFocusWnd)) WindowSystem::Instance().SetFocus(m_pReturnFocusWnd);
  const bool editor = IsEditorRunMode();
  const PointF p = ToSchematic(point);
  const float g = m_view.GetGridSize();
  CInstHandle h;
  if (m_view.HitTestComponent(p, h)) {
    if (m_dragMode == DragNone && !m_linkHovered && h.HitTestGui(p, g) != 0) {
      CEngineLock lock(m_view.GetEngine());
      if (m_captureHandle.IsEmpty()) m_captureHandle = h;
      h.SendRightDown(p, g);
      h.SendRightDoubleClick(p, g);
      return;
    }
  } else {
    if (!editor) return;
    if (LeaveModule()) return;
  }
  if (!editor) return;
  OnRButtonDown(keyFlags, point);
  OnRButtonDown(keyFlags, point);
}

