/*
 * Shows a menu as a chain of pop-up windows and runs a nested UI loop until an item is chosen or
 * the menu is dismissed. Track keeps a MenuSession on its stack and opens the root level. The
 * session holds a handler and a window for each open level, both indexed by depth with the root at
 * 0. The deepest level has the focus and the mouse capture; its MenuLevel passes input to the
 * session, which moves highlights, opens and closes levels and finally calls Finish to end the
 * loop.
 */
#include "platform/ui/menus/WindowMenu.h"

#include <algorithm>
#include <memory>

#include "platform/ui/window/Pointer.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"

namespace {

constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 9;
constexpr int kTextLeft = 24;
constexpr float kMenuFontSize = 13.0f;

// Sub-menu items pass here, because activating one opens its level; grayed, disabled and separator
// items do not.
bool IsChoosable(const Menu::Item& item) { return (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0; }

class MenuSession;

// One level of an open menu.
class MenuLevel : public IWindowHandler {
 public:
  MenuLevel(MenuSession* session, const Menu* menu, size_t depth) : m_session(session), m_menu(menu), m_depth(depth) {}

  // Fills m_rows with one rectangle per item, in item order. Painting indexes m_rows by item
  // without a check, so this must run before the window exists.
  CSize Layout() {
    Gdiplus::Bitmap scratch(1, 1);
    Gdiplus::Graphics g(&scratch);
    Gdiplus::Font font("Arial", kMenuFontSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    int width = 80, top = 2;
    m_rows.clear();
    for (const Menu::Item& item : m_menu->Items()) {
      int h = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
      if (IsOwnerDrawn(item)) {
        UINT w = 0, oh = 0;
        m_menu->GetOwnerDraw()->MeasureMenuItem(item.id, item.text, &w, &oh);
        // The owner's height replaces the standard one, for an owner-drawn separator as well.
        h = static_cast<int>(oh);
        width = std::max(width, static_cast<int>(w) + 4);
      }
      // Rows are stacked from 2 downwards: an item, a separator and an item take 2-24, 24-33 and
      // 33-55, which makes the window 57 high.
      m_rows.emplace_back(0, top, 0, top + h);
      top += h;
      if (!(item.flags & MF_SEPARATOR) && !IsOwnerDrawn(item)) {
        Gdiplus::RectF box;
        g.MeasureString(item.text, &font, Gdiplus::RectF(0, 0, 1000, 100), nullptr, &box);
        width = std::max(width, static_cast<int>(box.Width) + kTextLeft + 28);
      }
    }
    // The right edges are set last, as the widest item decides them for the whole level.
    for (CRect& r : m_rows) r.right = width;
    m_size = CSize(width, top + 2);
    return m_size;
  }

  bool IsOwnerDrawn(const Menu::Item& item) const { return (item.flags & MF_OWNERDRAW) && m_menu->GetOwnerDraw(); }

  // An index past the end gives an empty rectangle, which ItemRect reports as false.
  CRect Row(size_t i) const { return i < m_rows.size() ? m_rows[i] : CRect(); }
  // Gives -1 on the border above or below the rows. Separators and grayed items do have a row;
  // Activate turns them down.
  int RowAt(CPoint client) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
      if (m_rows[i].PtInRect(client)) return static_cast<int>(i);
    }
    return -1;
  }
  const Menu* menu() const { return m_menu; }
  int highlight() const { return m_highlight; }
  void SetHighlight(Window* w, int row) {
    if (row == m_highlight) return;
    m_highlight = row;
    if (w) w->Invalidate();
  }
  void MoveHighlight(Window* w, int step) {
    const auto& items = m_menu->Items();
    if (items.empty()) return;
    int n = static_cast<int>(items.size());
    int row = m_highlight;
    for (int k = 0; k < n; ++k) {
      // With nothing highlighted, down starts at the first row and up at the last. Adding n keeps
      // the remainder from going negative: up from row 0 of 4 gives (0 - 1 + 4) % 4 = 3. The
      // loop's limit of n steps ends the search in a menu made up of separators.
      row = row < 0 ? (step > 0 ? 0 : n - 1) : (row + step + n) % n;
      // Grayed items are not skipped; they can hold the highlight but are not painted as lit.
      if (!(items[static_cast<size_t>(row)].flags & MF_SEPARATOR)) break;
    }
    SetHighlight(w, row);
  }

  bool OnMessage(Window& w, const Message& m, LRESULT* result) override;
  void OnPaint(Window&, Gdiplus::Graphics& g, const CRect&) override {
    using namespace Gdiplus;
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    SolidBrush face{Color(0xFFF8F8F8)};
    g.FillRectangle(&face, 0.0f, 0.0f, REAL(m_size.cx), REAL(m_size.cy));
    Pen frame(Color(0xFF909090), 1.0f);
    g.DrawRectangle(&frame, 0.5f, 0.5f, REAL(m_size.cx - 1), REAL(m_size.cy - 1));
    Font font("Arial", kMenuFontSize, FontStyleRegular, UnitPixel);
    StringFormat middle;
    middle.SetLineAlignment(StringAlignmentCenter);
    const auto& items = m_menu->Items();
    for (size_t i = 0; i < items.size(); ++i) {
      const Menu::Item& item = items[i];
      CRect r = m_rows[i];
      if (IsOwnerDrawn(item)) {
        m_menu->GetOwnerDraw()->DrawMenuItem(item.id, item.text, g, CRect(r.left + 1, r.top, r.right - 1, r.bottom));
        continue;
      }
      if (item.flags & MF_SEPARATOR) {
        Pen line(Color(0xFFC8C8C8), 1.0f);
        REAL y = REAL(r.top + r.Height() / 2) + 0.5f;
        g.DrawLine(&line, 4.0f, y, REAL(r.right - 4), y);
        continue;
      }
      bool lit = static_cast<int>(i) == m_highlight && IsChoosable(item);
      if (lit) {
        SolidBrush hi{Color(0xFF3070D0)};
        g.FillRectangle(&hi, REAL(r.left + 2), REAL(r.top), REAL(r.Width() - 4), REAL(r.Height()));
      }
      SolidBrush ink{Color(!IsChoosable(item) ? 0xFFA0A0A0 : lit ? 0xFFFFFFFF : 0xFF202020)};
      RectF text(REAL(kTextLeft), REAL(r.top), REAL(r.Width() - kTextLeft - 16), REAL(r.Height()));
      g.DrawString(item.text, &font, text, &middle, &ink);
      if (item.flags & MF_CHECKED) g.DrawString("\xE2\x9C\x93", &font, RectF(6, REAL(r.top), 16, REAL(r.Height())), &middle, &ink);
      if (item.flags & MF_POPUP) {
        // The arrow spans 7 to 15 pixels below the row's top, centred on 11, half of kItemHeight,
        // so a change of that height has to move these points.
        const PointF arrow[] = {PointF(REAL(r.right - 12), REAL(r.top + 7)), PointF(REAL(r.right - 8), REAL(r.top + 11)),
                                PointF(REAL(r.right - 12), REAL(r.top + 15))};
        g.FillPolygon(&ink, arrow, 3);
      }
    }
  }

 private:
  MenuSession* m_session;
  const Menu* m_menu;
  size_t m_depth;
  std::vector<CRect> m_rows;
  CSize m_size;
  // -1 while no row is highlighted.
  int m_highlight = -1;
};

// The open levels of one TrackPopupMenu call.
class MenuSession {
 public:
  bool done = false;
  // Stays 0 when the menu is dismissed.
  UINT chosen = 0;

  // The point where the menu opened: the release of the press that opened it, there, is no choice.
  void SetOpeningPoint(CPoint screen) {
    m_openedAt = screen;
    m_awaitOpeningRelease = true;
  }

  void SetOwner(Window* owner) { m_owner = owner; }

  // A level opens right of and below the point; where that leaves the work area it opens left of
  // flipX (the point, or a sub-menu's parent level) or above the point, and stays inside the area.
  void Open(const Menu* menu, CPoint screen, int flipX) {
    // The depth is the index this level will get, as it is not yet in the list.
    auto level = std::make_unique<MenuLevel>(this, menu, m_levels.size());
    CSize size = level->Layout();
    const CRect area = GetMonitorWorkArea(Window::IsWindow(m_owner) ? m_owner : nullptr);
    int x = screen.x, y = screen.y;
    // With the work area ending at 1000, a root menu 200 wide opened at 900 would reach 1100, so
    // it moves to 900 - 200 = 700.
    if (x + size.cx > area.right) x = flipX - size.cx;
    if (y + size.cy > area.bottom) y = screen.y - size.cy;
    // The outer max wins when a menu is larger than the area, which keeps its left and top edges
    // in view.
    x = std::max(area.left, std::min(x, area.right - size.cx));
    y = std::max(area.top, std::min(y, area.bottom - size.cy));
    WindowCreateParams p;
    p.title = "menu";
    p.rect = CRect(x, y, x + size.cx, y + size.cy);
    // A pop-up: no window manager frames or places it.
    p.popup = true;
    p.owner = Window::IsWindow(m_owner) ? m_owner : nullptr;
    Window* w = Window::Create(p, level.get());
    if (!w) {
      // Ends the whole menu even if only a sub-menu failed to open, so the loop does not wait on a
      // missing level.
      Finish(0);
      return;
    }
    // Both lists are extended before the capture moves: the parent level is told who took the
    // mouse and looks that window up with DepthOf. If it were not listed yet, the parent would
    // take it for a stranger and end the menu.
    m_levels.push_back(std::move(level));
    m_windows.push_back(w);
    WindowSystem::Instance().SetFocus(w);
    WindowSystem::Instance().SetCapture(w);
  }

  // Closes the levels deeper than depth.
  void CloseFrom(size_t depth) {
    while (m_windows.size() > depth) {
      Window* w = m_windows.back();
      // The window leaves the list before it is destroyed, so its WM_DESTROY finds no depth and
      // does not end the session.
      m_windows.pop_back();
      if (Window::IsWindow(w)) w->Destroy();
      // The handler may be the very one whose message led here, through Mouse or Key, so it must
      // not be freed yet.
      m_retired.push_back(std::move(m_levels.back()));
      m_levels.pop_back();
    }
    // The level that is now deepest takes over focus and capture; after CloseFrom(0) none is left.
    if (!m_windows.empty() && Window::IsWindow(m_windows.back())) {
      WindowSystem::Instance().SetFocus(m_windows.back());
      WindowSystem::Instance().SetCapture(m_windows.back());
    }
  }

  void Finish(UINT id) {
    // Only the first call counts. Releasing the capture and closing windows can send messages that
    // lead back here, so done is set before either.
    if (done) return;
    chosen = id;
    done = true;
    WindowSystem::Instance().ReleaseCapture();
    CloseFrom(0);
  }

  // Chooses or opens the item of a level.
  void Activate(size_t depth, int row) {
    // A row of -1, from the border of a level, activates nothing.
    if (depth >= m_levels.size() || row < 0) return;
    const Menu::Item& item = m_levels[depth]->menu()->Items()[static_cast<size_t>(row)];
    if (!IsChoosable(item)) return;
    if ((item.flags & MF_POPUP) && item.popup) {
      // Closes a sub-menu already open beside this one, so the new level lands at depth + 1.
      CloseFrom(depth + 1);
      CRect r = m_levels[depth]->Row(static_cast<size_t>(row));
      CPoint at = m_windows[depth]->ClientToScreen(CPoint(r.right, r.top));
      // The parent's left edge is the flip point. If the parent spans 800 to 950 and the area ends
      // at 1000, a sub-menu 120 wide does not fit on the right and opens at 800 - 120 = 680, clear
      // of its parent.
      Open(item.popup.get(), at, m_windows[depth]->GetWindowRect().left);
      return;
    }
    Finish(item.id);
  }

  // Mouse input arrives at the deepest level (it holds the capture); find the level under it.
  void Mouse(const Message& m, size_t fromDepth) {
    // The point is relative to the window that got the message and may lie outside it, so screen
    // coordinates are used to compare it with the other levels.
    CPoint screen = m_windows[fromDepth]->ClientToScreen(m.point);
    if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_LBUTTONDOWN ||
        m.message == WM_RBUTTONDOWN) {
      const bool openingRelease = m_awaitOpeningRelease && m.message == WM_RBUTTONUP && screen == m_openedAt;
      // Any first button event ends the wait, so a later right release at the same spot does
      // choose an item.
      m_awaitOpeningRelease = false;
      if (openingRelease) return;
    }
    // Goes from deepest to root, because a sub-menu may overlap its parent and lies on top.
    for (size_t d = m_windows.size(); d-- > 0;) {
      Window* w = m_windows[d];
      if (!w->GetWindowRect().PtInRect(screen)) continue;
      int row = m_levels[d]->RowAt(w->ScreenToClient(screen));
      if (m.message == WM_MOUSEMOVE) {
        // Row -1 clears the highlight when the mouse is on the border.
        m_levels[d]->SetHighlight(w, row);
      } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) {
        // This may close the window and the level used above, so nothing touches them afterwards.
        // A press inside a level does nothing; the release chooses.
        Activate(d, row);
      }
      return;
    }
    // A release outside is ignored; it takes a press there to dismiss the menu.
    if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN) Finish(0);  // outside every level
  }

  void Key(UINT vk, size_t depth) {
    Window* w = m_windows[depth];
    MenuLevel* level = m_levels[depth].get();
    switch (vk) {
      case VK_ESCAPE:
        if (depth == 0) {
          Finish(0);
        } else {
          // Closes this level and those below it, and the parent gets the keyboard back.
          CloseFrom(depth);
        }
        break;
      case VK_LEFT:
        if (depth > 0) CloseFrom(depth);
        break;
      case VK_DOWN:
        level->MoveHighlight(w, 1);
        break;
      case VK_UP:
        level->MoveHighlight(w, -1);
        break;
      case VK_RIGHT:
      case VK_RETURN:
        if (level->highlight() >= 0) {
          const Menu::Item& item = level->menu()->Items()[static_cast<size_t>(level->highlight())];
          // Right only opens sub-menus, while Enter also chooses commands.
          if (vk == VK_RETURN || (item.flags & MF_POPUP)) Activate(depth, level->highlight());
        }
        break;
      default:
        break;
    }
  }

  // Gives the number of levels for a window that is not one of them. It only compares the pointer,
  // so a window already destroyed can be passed.
  size_t DepthOf(const Window* w) const {
    for (size_t d = 0; d < m_windows.size(); ++d) {
      if (m_windows[d] == w) return d;
    }
    return m_windows.size();
  }
  const std::vector<Window*>& windows() const { return m_windows; }
  MenuLevel* level(size_t d) const { return d < m_levels.size() ? m_levels[d].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<MenuLevel>> m_levels;
  std::vector<std::unique_ptr<MenuLevel>> m_retired;  // handlers of closed levels, freed with the session
  std::vector<Window*> m_windows;
  Window* m_owner = nullptr;
  CPoint m_openedAt;
  bool m_awaitOpeningRelease = false;
};

bool MenuLevel::OnMessage(Window& w, const Message& m, LRESULT*) {
  size_t depth = m_session->DepthOf(&w);
  // Covers messages that arrive while the window is being created, before Open lists it, or after
  // CloseFrom has taken it off the list.
  if (depth >= m_session->windows().size()) return false;
  switch (m.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      m_session->Mouse(m, depth);
      return true;
    case WM_KEYDOWN:
      m_session->Key(static_cast<UINT>(m.wParam), depth);
      return true;
    case WM_DESTROY:
      // A level destroyed from outside (its application closing) ends the menu, so that its loop
      // unwinds; the levels the menu closes itself have left the list before.
      m_session->Finish(0);
      return false;
    case WM_CAPTURECHANGED:
      // Another window took the mouse away (not one of our levels): the menu goes.
      if (m.lParam == 0 || m_session->DepthOf(reinterpret_cast<const Window*>(m.lParam)) == m_session->windows().size()) {
        // A zero lParam names no new holder, as in a plain release, and leaves the menu open.
        if (m.lParam != 0) m_session->Finish(0);
      }
      return true;
    default:
      return false;
  }
}

// Set only while Track runs, and points at a local of that call.
MenuSession* g_session = nullptr;

}  // namespace

WindowMenuBackend::WindowMenuBackend() : m_previous(SetMenuBackend(this)) {}

WindowMenuBackend::~WindowMenuBackend() { SetMenuBackend(m_previous); }

std::vector<Window*> WindowMenuBackend::OpenLevels() { return g_session ? g_session->windows() : std::vector<Window*>(); }

bool WindowMenuBackend::ItemRect(size_t level, size_t item, CRect* rect) {
  if (!g_session || !g_session->level(level)) return false;
  *rect = g_session->level(level)->Row(item);
  // *rect is overwritten with an empty rectangle even when the result is false for a missing item.
  return !rect->IsRectEmpty();
}

const Menu* WindowMenuBackend::OpenMenu(size_t level) {
  if (!g_session || !g_session->level(level)) return nullptr;
  return g_session->level(level)->menu();
}

UINT WindowMenuBackend::Track(const Menu& menu, CPoint screen, HWND owner) {
  UiLoop& loop = UiLoop::Instance();
  // Only one menu session can be open; a second call made from within the loop goes to the earlier
  // back end, or gives 0 without one. g_session is read last, and so only on the UI thread.
  if (!loop.IsRunning() || !loop.IsUiThread() || g_session) {
    return m_previous ? m_previous->Track(menu, screen, owner) : 0;
  }
  WindowSystem& system = WindowSystem::Instance();
  Window* previousFocus = system.GetFocus();
  MenuSession session;
  g_session = &session;
  session.SetOpeningPoint(screen);
  // The owner must be set before Open, which uses it for the work area and as the owner of the new
  // window.
  session.SetOwner(owner);
  session.Open(&menu, screen, screen.x);
  loop.RunModal([&] { return session.done; });
  session.Finish(0);  // the loop may have stopped under an open menu
  g_session = nullptr;
  // Done after the levels are closed, since CloseFrom itself moves the focus; the earlier window
  // may have been destroyed in the meantime.
  if (Window::IsWindow(previousFocus)) system.SetFocus(previousFocus);
  return session.chosen;
}
