// The connector-list popup: its buttons' layout, placement on the screen, hover, clicks, keys and
// painting.
#include "editor/dialogs/IOModifierWnd.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/ConnectorSymbol.h"
#include "platform/ui/window/Application.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/FlickerFreeDC.h"
#include "theme/controls/HintNotify.h"
#include "theme/themes/Theme.h"
#include "theme/controls/ToolTip.h"

using Gdiplus::RectF;

namespace {

// Not an owner. Create sets it once the window exists and the destructor clears it, so at most one
// popup is registered at a time.
CIOModifierWnd* g_openIOModifier = nullptr;

constexpr float kIOModActionLeft = 4, kIOModActionWidth = 16, kIOModActionHeight = 22, kIOModActionStep = 22;
constexpr float kIOModTypeSize = 22;
constexpr UiThemeId kIOModBackgroundColour = 484;  // ColorIOModifierBackground
constexpr Gdiplus::ARGB kIOModSeparatorColour = 0xFFC8C8C8, kIOModActionColumnColour = 0xFFE6E6E6, kIOModBorderColour = 0xFF787878;

// The command text Release passes to the owner. A type button has none, since its click goes
// through ChangeConnectorType instead.
const char* IOModifierCommandOf(EIOModifierButton kind) {
  switch (kind) {
    case EIOModifierButton::Add:
      return "*Add";
    case EIOModifierButton::Remove:
      return "*Delete";
    case EIOModifierButton::Rename:
      return "*Name";
    case EIOModifierButton::MoveUp:
      return "*MoveUp";
    case EIOModifierButton::MoveDown:
      return "*MoveDn";
    default:
      return "";
  }
}

}  // namespace

// BuildButtons walks this list, so an allowed type that is absent here gets no button, and 0
// cannot stand for a data type.
const std::vector<int>& CIOModifierWnd::DisplayOrder() {
  static const std::vector<int> order = {20, 51, 21, 0, 9,  15, 2,  3,  1,  0,  23, 24, 33, 0,  39, 45, 44,
                                         0,  5,  46, 25, 0, 6,  47, 31, 0,  28, 48, 0,  4,  42, 0,  7,  8,
                                         12, 13, 14, 16, 43, 17, 18, 0,  32, 29, 0, 35, 36, 0,  27, 30};
  return order;
}

CString CIOModifierWnd::ActionLabel(EIOModifierButton kind) {
  switch (kind) {
    case EIOModifierButton::Add:
      return "Add connector";
    case EIOModifierButton::Remove:
      return "Delete connector";
    case EIOModifierButton::Rename:
      return "Rename connector";
    case EIOModifierButton::MoveUp:
      return "Move connector pp";
    case EIOModifierButton::MoveDown:
      return "Move connector down";
    default:
      return "";
  }
}

CIOModifierWnd* CIOModifierWnd::Current() { return g_openIOModifier; }

CIOModifierWnd::CIOModifierWnd(const CInstHandle& h, int pin) : m_handle(h), m_pin(pin) {
  // The buttons must exist first, because SelectType marks the current type by setting flags on
  // them.
  BuildButtons();
  SelectType(h.GetPinDataType(pin));
}

CIOModifierWnd::~CIOModifierWnd() {
  if (g_openIOModifier == this) g_openIOModifier = nullptr;
  if (m_toolTip) {
    if (Window* tip = m_toolTip->GetPopup()) tip->Destroy();
  }
  if (Window::IsWindow(m_wnd)) {
    // The member is cleared before Destroy so that OnMessage no longer recognises the window.
    // Otherwise its WM_DESTROY branch would delete this object a second time.
    Window* wnd = m_wnd;
    m_wnd = nullptr;
    wnd->Destroy();
  }
}

void CIOModifierWnd::BuildButtons() {
  m_editable = m_handle.HasVariableConnectors();
  if (m_editable) {
    const EIOModifierButton actions[] = {EIOModifierButton::Add, EIOModifierButton::Remove, EIOModifierButton::Rename,
                                         EIOModifierButton::MoveUp, EIOModifierButton::MoveDown};
    // The five buttons touch: their tops are at 4, 26, 48, 70 and 92, and the last ends at 114.
    float y = 4;
    for (EIOModifierButton kind : actions) {
      m_buttons.push_back(
          std::make_unique<CGOIOModifierBtn>(kind, RectF(kIOModActionLeft, y, kIOModActionWidth, kIOModActionHeight)));
      y += kIOModActionStep;
    }
  }
  const std::vector<int> allowed = m_handle.GetAllowedTypes(m_pin);
  // The action column is 23 wide; the type grid starts 4 to the right of it, or 4 from the
  // window's edge without it.
  const float x0 = m_editable ? 27.0f : 4.0f;
  float column = 0, row = 0;
  bool sinceSeparator = false;
  for (int type : DisplayOrder()) {
    if (type == 0) {
      // A group with no allowed type adds no separator, so lines never double up and none comes
      // before the first type button.
      if (!sinceSeparator) continue;
      // Closes a partly filled row. A full row has already moved on, so it must not advance twice.
      if (column > 0) {
        column = 0;
        row += kIOModTypeSize;
      }
      // After one row of types row is 22: its buttons end at y 26, the line is at 29 and the next
      // group's buttons start at 33.
      m_separators.push_back(row + 7);
      row += 7;
      sinceSeparator = false;
      continue;
    }
    if (std::find(allowed.begin(), allowed.end(), type) == allowed.end()) continue;
    m_buttons.push_back(
        std::make_unique<CGOIOModifierBtn>(EIOModifierButton::Type, RectF(x0 + column, row + 4, kIOModTypeSize, kIOModTypeSize), type));
    sinceSeparator = true;
    // Three types to a row, at column offsets 0, 22 and 44.
    if (column == 2 * kIOModTypeSize) {
      column = 0;
      row += kIOModTypeSize;
    } else {
      column += kIOModTypeSize;
    }
  }
}

// With the action column and a single full row of types, right is 27 + 66 = 93 and bottom is 114,
// so the window is 98 x 119. Without buttons it is 5 x 5.
CSize CIOModifierWnd::GetSize() const {
  int right = 0, bottom = 0;
  for (const auto& b : m_buttons) {
    const RectF r = b->GetRect();
    right = std::max(right, static_cast<int>(r.X + r.Width));
    bottom = std::max(bottom, static_cast<int>(r.Y + r.Height));
  }
  return CSize(right + 5, bottom + 5);
}

bool CIOModifierWnd::Create(IConnectorPopupOwner* owner, CPoint screen) {
  if (!owner || !owner->GetWindow()) return false;
  const CSize size = GetSize();
  const CSize screenSize = WindowSystem::Instance().GetScreenSize();
  // Moved up and left until it fits; never past the screen's top-left corner either.
  const int left = std::max(0, std::min(static_cast<int>(screen.x), static_cast<int>(screenSize.cx - size.cx)));
  const int top = std::max(0, std::min(static_cast<int>(screen.y), static_cast<int>(screenSize.cy - size.cy)));
  WindowCreateParams params;
  params.rect = CRect(left, top, left + size.cx, top + size.cy);
  params.popup = true;
  params.owner = owner->GetWindow();  // closed with the schematic window
  params.cursor = IDC_ARROW;
  m_wnd = Window::Create(params, this);
  if (!m_wnd) return false;
  // Set only after the window exists. When Create returns false no window owns this object, and
  // the caller still has to free it.
  m_owner = owner;
  m_toolTip = std::make_unique<CToolTip>(m_wnd);
  m_toolTip->CreateForOwner();
  // The earlier popup is closed only now, so a failed Create leaves it open. Its destructor clears
  // the global, which is why the new pointer is stored afterwards.
  if (g_openIOModifier && g_openIOModifier != this) g_openIOModifier->Close();
  g_openIOModifier = this;
  return true;
}

Window* CIOModifierWnd::GetWindow() const { return Window::IsWindow(m_wnd) ? m_wnd : nullptr; }

// Callers must not touch any member after this returns, and must copy what they still need
// beforehand, as Release does.
void CIOModifierWnd::Close() {
  if (Window* wnd = GetWindow()) wnd->Destroy();  // WM_DESTROY deletes this object
}

void CIOModifierWnd::SelectType(int type) {
  for (const auto& b : m_buttons)
    if (b->GetKind() == EIOModifierButton::Type) b->SetFlag2(b->GetDataType() == type);
  // Stored even when no button has this type; in that case no button is left selected.
  m_currentType = type;
}

CGOIOModifierBtn* CIOModifierWnd::ButtonAt(CPoint client) const {
  const Gdiplus::PointF p(static_cast<float>(client.x), static_cast<float>(client.y));
  for (const auto& b : m_buttons)
    if (b->HitTest(p)) return b.get();
  return nullptr;
}

void CIOModifierWnd::UpdateHover(CPoint client) {
  CGOIOModifierBtn* hovered = ButtonAt(client);
  bool changed = false;
  // SetFlag1 stands before the || so that it runs for each button. The other way round, the first
  // change would stop the remaining flags from being updated.
  for (const auto& b : m_buttons) changed = b->SetFlag1(b.get() == hovered) || changed;
  CString text;
  // Off the buttons the text stays empty, and the SendHint below then replaces the last hint with
  // nothing.
  if (!hovered) {
    if (m_toolTip) m_toolTip->Hide();
    m_toolTipText = CString();
  } else if (hovered->GetKind() != EIOModifierButton::Type) {
    text = ActionLabel(hovered->GetKind());
    m_toolTipText = text;
    if (m_toolTip) m_toolTip->ShowAtRect(text, hovered->GetRect());
  } else {
    const CString name = GetConnectorTypeName(static_cast<unsigned>(hovered->GetDataType()));
    m_toolTipText = name;
    if (m_toolTip) m_toolTip->ShowAtRect(name, hovered->GetRect());
    char hint[256];
    std::snprintf(hint, sizeof hint, "Change connector to \"%s\"", name.GetString());
    text = hint;
  }
  SendHint(text, CString());
  // Repaints only when a hover flag changed, so moving within one button costs no redraw.
  if (changed && GetWindow()) {
    m_wnd->Invalidate();
    m_wnd->UpdateWindow();
  }
}

void CIOModifierWnd::SendHint(const CString& text, const CString& title) {
  if (!m_owner || !GetWindow()) return;
  if (!Window::IsWindow(AfxGetMainWnd())) return;
  CHintNotify::Send(m_wnd, title, text);
}

void CIOModifierWnd::OnLButtonDown(CPoint client) {
  const CRect r = m_wnd->GetClientRect();
  // The popup holds the mouse capture, so clicks outside it arrive here too, with coordinates
  // beyond the client area. Close deletes this object, hence the immediate return.
  if (client.x < r.left || client.y < r.top || client.x >= r.right || client.y >= r.bottom) {
    Close();
    return;
  }
  const bool hadPressed = m_pressed != nullptr;
  // Clears a press that is still marked before the new one is recorded.
  bool changed = m_pressed && m_pressed->SetFlag3(false);
  m_pressed = ButtonAt(client);
  if (m_pressed) changed = m_pressed->SetFlag3(true) || changed;
  if (changed || !hadPressed) {
    m_wnd->Invalidate();
    m_wnd->UpdateWindow();
  }
}

void CIOModifierWnd::OnLButtonUp(CPoint client) {
  CGOIOModifierBtn* pressed = m_pressed;
  // A click counts only when the mouse is released over the button it went down on; dragging off
  // cancels it.
  if (pressed && pressed->HitTest(Gdiplus::PointF(static_cast<float>(client.x), static_cast<float>(client.y)))) {
    Release(pressed);  // closes the popup
    return;
  }
  if (pressed) pressed->SetFlag3(false);
  m_pressed = nullptr;
  // Hover stood still during the press, so it is brought up to date with the release point.
  UpdateHover(client);
}

void CIOModifierWnd::Release(CGOIOModifierBtn* button) {
  // Everything needed later is copied to locals, because Close deletes this object and the button
  // with it.
  IConnectorPopupOwner* owner = m_owner;
  const CInstHandle h = m_handle;
  const int pin = m_pin;
  const EIOModifierButton kind = button->GetKind();
  // The popup goes first: the edit may open an in-place editor that takes the focus.
  int type = m_currentType;
  // Clicking the type already selected is not filtered out: the owner gets ChangeConnectorType for
  // that too.
  if (kind == EIOModifierButton::Type && button->GetDataType() != 0) {
    SelectType(button->GetDataType());
    type = m_currentType;
  }
  Close();
  if (!owner) return;
  if (kind == EIOModifierButton::Type) {
    owner->ChangeConnectorType(h, pin, type);
  } else {
    owner->DoConnectorCommand(h, pin, IOModifierCommandOf(kind));
  }
  // Renaming starts an in-place edit, which a redraw would disturb.
  if (kind != EIOModifierButton::Rename) owner->RedrawAll();
}

bool CIOModifierWnd::OnMessage(Window& window, const Message& message, LRESULT* result) {
  // Also turns away messages that arrive before Create has stored the window or after the
  // destructor has cleared it.
  if (&window != m_wnd) return false;
  if (m_toolTip) m_toolTip->RelayEvent(message);
  *result = 0;
  switch (message.message) {
    case WM_ERASEBKGND:
      // Erasing is reported as done because OnPaint fills the whole client area itself, which
      // avoids a flash.
      return true;
    case WM_MOUSEMOVE:
      // While a button is held, hover stays frozen. Leave tracking is requested on each move
      // because Windows ends it after one notice.
      if (!m_pressed) {
        WindowSystem::Instance().TrackMouseLeave(m_wnd);
        UpdateHover(message.point);
      }
      return true;
    case WM_MOUSELEAVE:
      // A point far outside matches no button, which clears hover, tooltip and hint in one call.
      UpdateHover(CPoint(-999, -999));
      return true;
    case WM_LBUTTONDOWN:
      OnLButtonDown(message.point);
      return true;
    case WM_LBUTTONUP:
      OnLButtonUp(message.point);
      return true;
    case WM_KEYDOWN:
      if (message.wParam == VK_TAB || message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) {
        Close();
        return true;
      }
      return false;
    case WM_DESTROY: {
      // The window is gone: the mouse and the keyboard go back to the schematic window, and the
      // popup ends with its window.
      WindowSystem& system = WindowSystem::Instance();
      if (system.GetCapture() == m_wnd) system.ReleaseCapture();
      Window* back = m_owner ? m_owner->GetWindow() : nullptr;
      // Focus goes back only if the popup still has it, so a window that has taken it meanwhile
      // keeps it.
      if (system.GetFocus() == m_wnd && back) system.SetFocus(back);
      // Cleared first so that the destructor does not destroy the window again. After the delete
      // no member may be used.
      m_wnd = nullptr;
      delete this;
      return true;
    }
    default:
      return false;
  }
}

void CIOModifierWnd::OnPaint(Window& window, Gdiplus::Graphics& screen, const CRect&) {
  // Painted into a buffer of the dirty part and copied to the window in one operation.
  CDC target(&screen);
  CFlickerFreeDC buffer(&target);
  Gdiplus::Graphics* drawing = buffer.GetGraphics();
  if (!drawing) return;
  Gdiplus::Graphics& g = *drawing;
  const CRect client = window.GetClientRect();
  const float width = static_cast<float>(client.Width()), height = static_cast<float>(client.Height());
  Gdiplus::SolidBrush back{Gdiplus::Color(GetUiThemeValue(kIOModBackgroundColour).m_argb)};
  g.FillRectangle(&back, 0.0f, 0.0f, width, height);
  // Separators start at the action column's right edge, or just inside the border when there is no
  // column.
  const float left = m_editable ? 23.0f : 1.0f;
  Gdiplus::Pen separator{Gdiplus::Color(kIOModSeparatorColour), 1.0f};
  for (float y : m_separators) g.DrawLine(&separator, left, y, width, y);
  if (m_editable) {
    Gdiplus::SolidBrush column{Gdiplus::Color(kIOModActionColumnColour)};
    g.FillRectangle(&column, 0.0f, 0.0f, 23.0f, height);
    g.DrawLine(&separator, 23.0f, 0.0f, 23.0f, height);
  }
  {
    CGraphicsQualityScope quality(&g, false);
    for (const auto& b : m_buttons)
      if (b->IsVisible()) b->Draw(&g, 1.0f, Gdiplus::PointF(0, 0));
  }
  Gdiplus::Pen border{Gdiplus::Color(kIOModBorderColour), 1.0f};
  // The outline's right and bottom edges lie at x + width and y + height, so one is taken off to
  // keep them inside the window. Drawn last, it covers the ends of the lines.
  g.DrawRectangle(&border, 0.0f, 0.0f, width - 1, height - 1);
}

void ShowIOModifierPopup(IConnectorPopupOwner* owner, CPoint screen, const CInstHandle& h, int pin) {
  // Until Create succeeds the unique_ptr owns the popup and frees it on the early return;
  // afterwards WM_DESTROY deletes it.
  auto popup = std::make_unique<CIOModifierWnd>(h, pin);
  if (!popup->Create(owner, screen)) return;
  CIOModifierWnd* open = popup.release();  // its window owns it now
  Window* wnd = open->GetWindow();
  WindowSystem& system = WindowSystem::Instance();
  // The focus brings in Tab, Return and Escape; the capture brings in the clicks outside that
  // close the popup.
  system.SetFocus(wnd);
  system.SetCapture(wnd);
}
