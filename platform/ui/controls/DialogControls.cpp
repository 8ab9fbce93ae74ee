/*
 * Runs a combo box, a row of tabs, a picture and a progress bar in one class, with m_kind deciding
 * how input and painting behave. Messages in OnMessage change the items, selection, image or range
 * and invalidate the window, and OnPaint draws from those fields. Choices by mouse, keys or Choose
 * go through Select with notify set, which tells the parent when the index really changed;
 * CB_SETCURSEL and TCM_SETCURSEL pass false. Items must be added before an index can be selected,
 * since Select ignores indexes outside the list.
 */
#include "platform/ui/controls/DialogControls.h"

#include <algorithm>

#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/controls/EditControl.h"

namespace {

constexpr Gdiplus::ARGB kControlPaper = 0xFFFFFFFF, kControlFrame = 0xFF7A7A7A, kControlInk = 0xFF202020,
                        kControlGrey = 0xFF909090, kTabFace = 0xFFE4E4E4, kBarFill = 0xFF3C9A3C, kFocusMark = 0xFF3070C0;
constexpr float kControlTextSize = 13.0f;
constexpr int kTabHeight = 24, kTabWidth = 80;

}  // namespace

DialogControl* DialogControlOf(const Window* window) {
  return window ? dynamic_cast<DialogControl*>(window->GetHandler()) : nullptr;
}

Window* DialogControl::Create(Window* parent, const DialogItemTemplate& item) {
  WindowCreateParams params;
  params.title = item.text;
  params.rect = item.rect;
  params.parent = parent;
  params.id = item.id;
  m_window = Window::Create(params, this);
  return m_window;
}

// Tabs have a fixed width and start at the left edge, so index 2 covers x from 160 to 240.
// Painting and hit testing both use this, which keeps them in step.
CRect DialogControl::TabRect(int index) const { return CRect(index * kTabWidth, 0, (index + 1) * kTabWidth, kTabHeight); }

// A 300 by 200 control at (10, 10) in its parent gives left 12, top 36, right 308 and bottom 208:
// the tab row takes 24 off the top, then 2 pixels come off each side.
CRect DialogControl::DisplayRect() const {
  Window* w = GetWindow();
  if (!w) return CRect();
  CRect r = w->GetWindowRect();
  if (Window* parent = w->GetParent()) {
    const CPoint topLeft = parent->ScreenToClient(CPoint(r.left, r.top));
    r = CRect(topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height());
  }
  r.top += kTabHeight;
  r.DeflateRect(2, 2);
  return r;
}

// The index is stored even while there is no window; only the repaint and the notice need one.
void DialogControl::Select(int index, bool notify) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return;
  const bool changed = index != m_selection;
  m_selection = index;
  Window* w = GetWindow();
  if (!w) return;
  w->Invalidate();
  // Choosing the current item again repaints but sends no notice.
  if (!notify || !changed || !Window::IsWindow(w->GetParent())) return;
  if (m_kind == DialogItemKind::ComboBox) {
    w->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(w->GetDlgCtrlID()), static_cast<int>(CBN_SELCHANGE)),
                                reinterpret_cast<LPARAM>(w));
  } else if (m_kind == DialogItemKind::TabControl) {
    // The header lives on this stack frame, so its address is good only while SendMessage runs.
    NMHDR header{w, w->GetDlgCtrlID(), TCN_SELCHANGE};
    w->GetParent()->SendMessage(WM_NOTIFY, w->GetDlgCtrlID(), reinterpret_cast<LPARAM>(&header));
  }
}

// True means the index was accepted, not that it changed: choosing the current item returns true
// without a notice. A disabled control refuses.
bool DialogControl::Choose(int index) {
  Window* w = GetWindow();
  if (!w || !w->IsEnabled() || index < 0 || index >= static_cast<int>(m_items.size())) return false;
  Select(index, true);
  return true;
}

bool DialogControl::OnMessage(Window& window, const Message& m, LRESULT* result) {
  *result = 0;
  const bool list = m_kind == DialogItemKind::ComboBox || m_kind == DialogItemKind::TabControl;
  switch (m.message) {
    case WM_DESTROY:
      if (&window == m_window) m_window = nullptr;
      return true;
    case CB_ADDSTRING:
    case TCM_INSERTITEMA:
      if (!list) return false;
      m_items.emplace_back(m.lParam ? reinterpret_cast<const char*>(m.lParam) : "");
      // The first tab added becomes the current one without a notice; a combo box stays at -1
      // until something is chosen.
      if (m_kind == DialogItemKind::TabControl && m_selection < 0) m_selection = 0;
      *result = static_cast<LRESULT>(m_items.size()) - 1;
      window.Invalidate();
      return true;
    case CB_RESETCONTENT:
      m_items.clear();
      m_selection = -1;
      window.Invalidate();
      return true;
    case CB_GETCOUNT:
    case TCM_GETITEMCOUNT:
      *result = static_cast<LRESULT>(m_items.size());
      return true;
    case CB_GETCURSEL:
    case TCM_GETCURSEL:
      *result = m_selection;
      return true;
    case CB_SETCURSEL:
    case TCM_SETCURSEL: {
      const int index = static_cast<int>(m.wParam);
      *result = m_selection;
      // An index outside the items, such as -1, clears a combo box's choice, while a tab control
      // keeps its current tab.
      if (index >= 0 && index < static_cast<int>(m_items.size())) {
        Select(index, false);
      } else if (m_kind == DialogItemKind::ComboBox) {
        m_selection = -1;
        *result = CB_ERR;
        window.Invalidate();
      }
      return true;
    }
    // A null lParam is allowed and still gets the text's length as the result.
    case CB_GETLBTEXT: {
      const int index = static_cast<int>(m.wParam);
      if (index < 0 || index >= static_cast<int>(m_items.size())) {
        *result = CB_ERR;
        return true;
      }
      // lParam: a std::string to fill (our own form of the caller's buffer).
      if (m.lParam) *reinterpret_cast<std::string*>(m.lParam) = m_items[static_cast<size_t>(index)];
      *result = static_cast<LRESULT>(m_items[static_cast<size_t>(index)].size());
      return true;
    }
    // The pointer is only borrowed: the caller must keep the image alive while it is set here, and
    // gets the previous pointer back.
    case STM_SETIMAGE: {
      if (m_kind != DialogItemKind::Picture) return false;
      *result = reinterpret_cast<LRESULT>(m_image);
      m_image = reinterpret_cast<Gdiplus::Image*>(m.lParam);
      window.Invalidate();
      return true;
    }
    case STM_GETIMAGE:
      *result = reinterpret_cast<LRESULT>(m_image);
      return true;
    case PBM_SETRANGE:
      // Both limits are packed as unsigned 16 bit halves, so this form covers 0 to 65535;
      // PBM_SETRANGE32 takes whole ints, negative ones included.
      m_low = LOWORD(static_cast<uintptr_t>(m.lParam));
      m_high = HIWORD(static_cast<uintptr_t>(m.lParam));
      // std::clamp needs a lower bound that is not above the upper one, so a reversed range
      // shrinks to its low value. With a range of 10 to 50, position 80 becomes 50.
      m_position = std::clamp(m_position, m_low, std::max(m_low, m_high));
      window.Invalidate();
      return true;
    case PBM_SETRANGE32:
      m_low = static_cast<int>(m.wParam);
      m_high = static_cast<int>(m.lParam);
      m_position = std::clamp(m_position, m_low, std::max(m_low, m_high));
      window.Invalidate();
      return true;
    case PBM_GETRANGE:
      *result = m.wParam ? m_low : m_high;
      return true;
    case PBM_SETPOS:
      *result = m_position;
      m_position = std::clamp(static_cast<int>(m.wParam), m_low, std::max(m_low, m_high));
      window.Invalidate();
      return true;
    case PBM_GETPOS:
      *result = m_position;
      return true;
    case WM_GETDLGCODE:
      *result = list ? static_cast<LRESULT>(DLGC_WANTARROWS) : 0;
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      window.Invalidate();
      return true;
    case WM_LBUTTONDOWN:
      if (!list) return false;
      WindowSystem::Instance().SetFocus(&window);
      if (m_kind == DialogItemKind::ComboBox) {
        // Each click moves to the next item and wraps: with 3 items, index 2 goes to 0, and no
        // choice (-1) also goes to 0.
        if (!m_items.empty()) Select((m_selection + 1) % static_cast<int>(m_items.size()), true);
      } else {
        for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
          if (TabRect(i).PtInRect(m.point)) Select(i, true);
      }
      return true;
    case WM_KEYDOWN: {
      if (!list || m_items.empty()) return false;
      const int last = static_cast<int>(m_items.size()) - 1;
      // From no choice (-1), Up and Down both land on item 0. At either end the index stays put,
      // and Select then sends no notice.
      int index = m_selection;
      switch (m.wParam) {
        case VK_UP: case VK_LEFT: index = std::max(0, m_selection - 1); break;
        case VK_DOWN: case VK_RIGHT: index = std::min(last, m_selection + 1); break;
        case VK_HOME: index = 0; break;
        case VK_END: index = last; break;
        default: return false;
      }
      Select(index, true);
      return true;
    }
    default:
      return false;
  }
}

void DialogControl::OnPaint(Window& window, Gdiplus::Graphics& g, const CRect&) {
  using namespace Gdiplus;
  const CRect client = window.GetClientRect();
  // One less than the client size, because an outline also covers its far edge and would otherwise
  // fall outside the window.
  const RectF all(0.0f, 0.0f, REAL(client.Width() - 1), REAL(client.Height() - 1));
  SolidBrush paper{Color(kControlPaper)}, ink{Color(window.IsEnabled() ? kControlInk : kControlGrey)};
  Pen frame(Color(kControlFrame), 1.0f), focus(Color(kFocusMark), 1.0f);
  Font font("Arial", kControlTextSize, FontStyleRegular, UnitPixel);
  StringFormat left;
  left.SetLineAlignment(StringAlignmentCenter);
  StringFormat centred;
  centred.SetAlignment(StringAlignmentCenter);
  centred.SetLineAlignment(StringAlignmentCenter);
  const bool focused = WindowSystem::Instance().GetFocus() == &window;
  switch (m_kind) {
    case DialogItemKind::ComboBox: {
      g.FillRectangle(&paper, all);
      g.DrawRectangle(focused ? &focus : &frame, all);
      // The text area ends 20 pixels short of the right edge, clear of the arrow, which begins 18
      // short of it.
      if (m_selection >= 0 && m_selection < static_cast<int>(m_items.size()))
        g.DrawString(m_items[static_cast<size_t>(m_selection)], &font,
                     RectF(4.0f, 0.0f, REAL(client.Width() - 24), REAL(client.Height())), &left, &ink);
      // The drop-down arrow.
      const REAL x = REAL(client.Width() - 14), y = REAL(client.Height()) / 2.0f - 2.0f;
      PointF arrow[3] = {PointF(x - 4, y), PointF(x + 4, y), PointF(x, y + 5)};
      g.FillPolygon(&ink, arrow, 3);
      break;
    }
    case DialogItemKind::TabControl: {
      SolidBrush face{Color(kTabFace)};
      g.DrawRectangle(&frame, RectF(0.0f, REAL(kTabHeight), REAL(client.Width() - 1), REAL(client.Height() - kTabHeight - 1)));
      for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const CRect t = TabRect(i);
        // The current tab fills the full height from y = 0 and the others start 3 pixels lower, so
        // it stands out in front. Two pixels less width separates neighbouring tabs.
        const RectF r(REAL(t.left), REAL(t.top + (i == m_selection ? 0 : 3)), REAL(t.Width() - 2), REAL(t.Height() - (i == m_selection ? 0 : 3)));
        g.FillRectangle(i == m_selection ? &paper : &face, r);
        g.DrawRectangle(focused && i == m_selection ? &focus : &frame, r);
        g.DrawString(m_items[static_cast<size_t>(i)], &font, r, &centred, &ink);
      }
      break;
    }
    case DialogItemKind::Picture:
      g.DrawRectangle(&frame, all);
      if (m_image) {
        const REAL w = REAL(m_image->GetWidth()), h = REAL(m_image->GetHeight());
        // Shrinks to fit but never enlarges. A 200 by 100 image in a 102 by 102 client gets min(1,
        // 0.5, 1) = 0.5 and is drawn 100 by 50 with its corner at (1, 26). The inner max avoids
        // dividing by a zero size.
        const REAL scale = std::min({1.0f, REAL(client.Width() - 2) / std::max(w, 1.0f), REAL(client.Height() - 2) / std::max(h, 1.0f)});
        g.DrawImage(m_image, RectF((REAL(client.Width()) - w * scale) / 2, (REAL(client.Height()) - h * scale) / 2, w * scale, h * scale));
      }
      break;
    case DialogItemKind::ProgressBar: {
      g.FillRectangle(&paper, all);
      g.DrawRectangle(&frame, all);
      // At least 1, so an empty or reversed range does not divide by zero.
      const int span = std::max(1, m_high - m_low);
      SolidBrush bar{Color(kBarFill)};
      // A client width of 202, a range of 0 to 100 and position 25 give a bar of 200 * 25 / 100 =
      // 50 pixels.
      g.FillRectangle(&bar, RectF(1.0f, 1.0f, REAL(client.Width() - 2) * REAL(m_position - m_low) / REAL(span), REAL(client.Height() - 2)));
      break;
    }
    default:
      break;
  }
}
