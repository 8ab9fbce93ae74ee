/*
 * Handles and paints a dialog child window that is a button, check box, radio button or plain
 * text, as m_kind decides. Mouse, Space and BM_CLICK input arrives in OnMessage and ends in Click,
 * which changes the check state through SetCheck and then sends the parent its notice. SetCheck
 * invalidates the window, and OnPaint draws from m_checked, the focus and the enabled state.
 * Create must come first, since Click does nothing without a window. Radio buttons find their
 * group by walking the parent's children, so the order of that list decides the groups.
 */
#include "platform/ui/controls/DialogButton.h"

#include <algorithm>

namespace {

constexpr float kCaptionFontSize = 13.0f;
constexpr int kMarkSize = 13;
constexpr Gdiplus::ARGB kFace = 0xFFF0F0F0, kInk = 0xFF202020, kGreyInk = 0xFF909090, kBorder = 0xFF606060;

}  // namespace

DialogButton* DialogButtonOf(const Window* window) {
  return window ? dynamic_cast<DialogButton*>(window->GetHandler()) : nullptr;
}

Window* DialogButton::Create(Window* parent, const DialogItemTemplate& item) {
  m_group = item.group;
  WindowCreateParams params;
  params.title = item.text;
  params.rect = item.rect;
  params.parent = parent;
  params.id = item.id;
  m_window = Window::Create(params, this);
  return m_window;
}

// Changes this button alone: BM_SETCHECK also comes here, and it neither unchecks the rest of a
// radio group nor tells the parent. An unchanged state returns early and saves a repaint.
void DialogButton::SetCheck(bool checked) {
  if (m_checked == checked) return;
  m_checked = checked;
  if (Window* w = GetWindow()) w->Invalidate();
}

void DialogButton::Click() {
  Window* w = GetWindow();
  if (!w || !w->IsEnabled() || !IsButtonKind()) return;
  if (m_kind == DialogItemKind::CheckBox) SetCheck(!m_checked);
  if (m_kind == DialogItemKind::RadioButton) {
    // The group runs from the last group start at or before this button to the next group start.
    const std::vector<Window*>& siblings = w->GetParent()->GetChildren();
    auto self = std::find(siblings.begin(), siblings.end(), w);
    auto first = self;
    while (first != siblings.begin() && !(DialogButtonOf(*first) && DialogButtonOf(*first)->m_group)) --first;
    // With siblings R1 (group), R2, R3 and R4 (group), a click on R3 walks back to R1, then clears
    // R1 and R2, checks R3 and stops at R4. The first entry is exempt from the stop test because
    // it may itself be the group start.
    for (auto it = first; it != siblings.end(); ++it) {
      DialogButton* b = DialogButtonOf(*it);
      if (it != first && b && b->m_group) break;
      if (b && b->m_kind == DialogItemKind::RadioButton) b->SetCheck(*it == w);
    }
  }
  // The notice goes last, so a parent that reads the check state while handling it sees the new
  // one.
  Window* parent = w->GetParent();
  if (Window::IsWindow(parent))
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(w->GetDlgCtrlID()), BN_CLICKED), reinterpret_cast<LPARAM>(w));
}

bool DialogButton::OnMessage(Window& window, const Message& m, LRESULT* result) {
  *result = 0;
  switch (m.message) {
    case WM_DESTROY:
      if (&window == m_window) m_window = nullptr;
      return true;
    case BM_GETCHECK:
      *result = m_checked ? BST_CHECKED : BST_UNCHECKED;
      return true;
    case BM_SETCHECK:
      SetCheck(m.wParam == BST_CHECKED);
      return true;
    case BM_CLICK:
      Click();
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      window.Invalidate();
      return true;
    case WM_LBUTTONDOWN:
    // A double click counts as a further press; otherwise a fast second click on a check box would
    // not toggle it.
    case WM_LBUTTONDBLCLK:
      if (!IsButtonKind()) return false;
      WindowSystem::Instance().SetFocus(&window);
      m_pressed = true;
      // Capture brings the button-up here even when the mouse has left the window, so the release
      // can be tested against the client area.
      WindowSystem::Instance().SetCapture(&window);
      return true;
    case WM_LBUTTONUP: {
      if (!m_pressed) return IsButtonKind();
      // Cleared before ReleaseCapture and Click, so the press is over whatever those calls set
      // off.
      m_pressed = false;
      if (WindowSystem::Instance().GetCapture() == &window) WindowSystem::Instance().ReleaseCapture();
      if (window.GetClientRect().PtInRect(m.point)) Click();
      return true;
    }
    // Losing the capture ends the press, so a later button-up does not click.
    case WM_CAPTURECHANGED:
      m_pressed = false;
      return true;
    case WM_KEYDOWN:
      if (m.wParam == VK_SPACE && IsButtonKind()) {
        Click();
        return true;
      }
      return false;
    // Space has already clicked on WM_KEYDOWN, so its character is swallowed here.
    case WM_CHAR:
      return m.wParam == ' ';
    default:
      return false;
  }
}

void DialogButton::DrawCaption(Gdiplus::Graphics& g, const std::string& caption, const Gdiplus::RectF& rect, bool centred,
                               bool enabled) {
  using namespace Gdiplus;
  Font font("Arial", kCaptionFontSize, FontStyleRegular, UnitPixel);
  StringFormat format;
  format.SetAlignment(centred ? StringAlignmentCenter : StringAlignmentNear);
  format.SetLineAlignment(StringAlignmentCenter);
  format.SetHotkeyPrefix(HotkeyPrefixShow);
  SolidBrush ink{Color(enabled ? kInk : kGreyInk)};
  g.DrawString(caption, &font, rect, &format, &ink);
}

void DialogButton::DrawMark(Gdiplus::Graphics& g, const Gdiplus::RectF& box, bool round, bool on,
                            const Gdiplus::Brush& paper, const Gdiplus::Brush& ink, const Gdiplus::Pen& border) {
  using namespace Gdiplus;
  if (round) {
    g.FillEllipse(&paper, box);
    g.DrawEllipse(&border, box);
  } else {
    g.FillRectangle(&paper, box);
    g.DrawRectangle(&border, box);
  }
  if (!on) return;
  RectF dot = box;
  // Three pixels off each side leave a 7 pixel dot in the 13 pixel box.
  dot.Inflate(-3.0f, -3.0f);
  if (round) g.FillEllipse(&ink, dot);
  else g.FillRectangle(&ink, dot);
}

void DialogButton::OnPaint(Window& window, Gdiplus::Graphics& g, const CRect&) {
  using namespace Gdiplus;
  const CRect client = window.GetClientRect();
  const REAL width = static_cast<REAL>(client.Width()), height = static_cast<REAL>(client.Height());
  const bool enabled = window.IsEnabled();
  const bool focused = WindowSystem::Instance().GetFocus() == &window;
  SolidBrush face{Color(kFace)}, white{Color(0xFFFFFFFF)}, ink{Color(kInk)};
  Pen border(Color(kBorder), 1.0f);
  g.FillRectangle(&face, 0.0f, 0.0f, width, height);
  const std::string& caption = window.GetTitle();
  switch (m_kind) {
    case DialogItemKind::Static:
      DrawCaption(g, caption, RectF(0, 0, width, height), false, enabled);
      return;
    case DialogItemKind::PushButton:
    case DialogItemKind::DefPushButton: {
      g.FillRectangle(&white, 0.0f, 0.0f, width - 1, height - 1);
      // An outline also covers its far edge, so width - 1 puts the line on the last pixel column.
      g.DrawRectangle(&border, 0.0f, 0.0f, width - 1, height - 1);
      if (m_kind == DialogItemKind::DefPushButton) g.DrawRectangle(&border, 1.0f, 1.0f, width - 3, height - 3);
      DrawCaption(g, caption, RectF(0, 0, width, height), true, enabled);
      if (focused) {
        Pen dots(Color(kInk), 1.0f);
        dots.SetDashStyle(DashStyleDot);
        g.DrawRectangle(&dots, 3.0f, 3.0f, width - 7, height - 7);
      }
      return;
    }
    case DialogItemKind::CheckBox:
    case DialogItemKind::RadioButton: {
      const bool round = m_kind == DialogItemKind::RadioButton;
      g.SetSmoothingMode(SmoothingModeAntiAlias);
      // Integer division keeps the box on whole pixels: in a client 20 pixels high it starts at
      // (20 - 13) / 2 = 3.
      const RectF box(0.0f, static_cast<REAL>((client.Height() - kMarkSize) / 2), static_cast<REAL>(kMarkSize),
                      static_cast<REAL>(kMarkSize));
      DrawMark(g, box, round, m_checked, white, ink, border);
      g.SetSmoothingMode(SmoothingModeNone);
      const REAL left = static_cast<REAL>(kMarkSize + 6);
      DrawCaption(g, caption, RectF(left, 0, width - left, height), false, enabled);
      if (focused) {
        Pen dots(Color(kInk), 1.0f);
        dots.SetDashStyle(DashStyleDot);
        // Runs from x = 17 to width - 1, starting two pixels left of the caption at 19.
        g.DrawRectangle(&dots, left - 2, 1.0f, width - left + 1, height - 3);
      }
      return;
    }
    default:  // edits and the further controls draw themselves
      return;
  }
}
