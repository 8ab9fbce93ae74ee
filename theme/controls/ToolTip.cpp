/*
 * Runs a tooltip as a small state machine driven by relayed mouse messages and two timers on the
 * popup. m_active means a tip is armed or showing; m_timerState is 0 with no timer, 1 while the
 * show delay runs and 2 while the tip is visible. Show stores text and area and arms the tip
 * through Activate and Track, the show timer leads to ShowNow, and a move, click, wheel turn or
 * the display timer ends it. CalcTipSize and OnPaint must agree on margins, fonts and line gaps,
 * since one sizes what the other draws.
 */
#include "theme/controls/ToolTip.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using namespace Gdiplus;

namespace {

constexpr UiThemeId kTooltipBackground = 609;
constexpr UiThemeId kTooltipBorder = 610;
constexpr UiThemeId kTooltipText = 611;
constexpr UiThemeId kTooltipTitle = 612;
constexpr ThemeFontRole kTitleRole = 34;
constexpr ThemeFontRole kBodyRole = 35;
constexpr float kFontSize = 11.0f;
// The timer ids equal the m_timerState values, which lets StopTimer pass the state itself as the
// id to kill.
constexpr UINT_PTR kShowTimer = 1, kDisplayTimer = 2;

// Halves away from zero, as the area's coordinates are rounded.
int RoundHalfAway(float v) { return static_cast<int>(std::round(v)); }

}  // namespace

CToolTip::CToolTip(Window* parent) : m_parent(parent) {}

CToolTip::~CToolTip() {
  if (Window::IsWindow(m_popup)) m_popup->Destroy();
}

void CToolTip::CreateForOwner() {
  if (m_parent && !GetPopup()) CreatePopup(m_parent);
}

// The popup starts hidden with an empty rectangle; ShowNow gives it its real place and size.
// m_owner is set here, and Track and ShowNow depend on it.
bool CToolTip::CreatePopup(Window* owner) {
  if (!owner) return false;
  m_owner = owner;
  WindowCreateParams params;
  params.popup = true;
  params.owner = owner;
  params.visible = false;
  params.rect = CRect(0, 0, 0, 0);
  m_popup = Window::Create(params, this);
  return m_popup != nullptr;
}

// While a tip is already active, Activate returns at once, so a second Show only replaces the text
// and the area.
void CToolTip::Show(const CString& text, const CRect& area) {
  if (!m_parent) return;
  if (!GetPopup()) CreatePopup(m_parent);
  SetText(text);
  m_toolArea = area;
  Activate();
}

// Position and size are rounded separately: X 10.5 and Width 20.5 give left 11 and right 11 + 21 =
// 32.
void CToolTip::ShowAtRect(const CString& text, const RectF& area) {
  const int x = RoundHalfAway(area.X), y = RoundHalfAway(area.Y);
  Show(text, CRect(x, y, x + RoundHalfAway(area.Width), y + RoundHalfAway(area.Height)));
}

void CToolTip::StopTimer() {
  if (m_timerState != 0 && GetPopup()) m_popup->KillTimer(static_cast<UINT_PTR>(m_timerState));
  m_timerState = 0;
}

void CToolTip::Hide() {
  if (!m_active) return;
  StopTimer();
  if (Window* popup = GetPopup()) popup->Show(false);
  m_active = false;
}

void CToolTip::RelayEvent(const Message& message) {
  if (!GetPopup() && Window::IsWindow(m_parent)) CreatePopup(m_parent);
  switch (message.message) {
    case WM_MOUSEMOVE:
      Track();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
      StopTimer();
      if (Window* popup = GetPopup()) popup->Show(false);
      m_active = false;
      break;
    default:
      break;
  }
}

// Splits at line feeds and drops empty lines, so "A\n\nB" gives two lines, the first of which then
// counts as a title. The loop ends because the last piece sets at to size + 1; an empty text
// leaves no lines.
void CToolTip::SetText(const CString& text) {
  m_lines.clear();
  const std::string& s = text.str();
  size_t at = 0;
  while (at <= s.size()) {
    size_t end = s.find('\n', at);
    if (end == std::string::npos) end = s.size();
    if (end > at) m_lines.emplace_back(s.substr(at, end - at));
    at = end + 1;
  }
  if (m_active && GetPopup()) m_popup->Invalidate();
}

void CToolTip::Activate() {
  if (m_active) return;
  // Must be set before Track, which starts the show timer only for an active tip.
  m_active = true;
  Track();
}

void CToolTip::Track() {
  const CPoint screen = WindowSystem::Instance().GetCursorPos();
  // Each tracked move inside the area sets the show timer again, until the tip is visible. The
  // area is in the owner's client coordinates, hence the conversion of the cursor position.
  if (m_active && !m_toolArea.IsRectEmpty() && m_timerState != 2) {
    const CPoint client = Window::IsWindow(m_owner) ? m_owner->ScreenToClient(screen) : screen;
    if (m_toolArea.PtInRect(client) && GetPopup()) {
      m_triggerPos = screen;
      m_popup->SetTimer(kShowTimer, static_cast<UINT>(m_showDelay));
      m_timerState = 1;
    }
  }
  // ShowNow stored the cursor position when the tip appeared, so any other position now means the
  // mouse has moved.
  if (screen != m_triggerPos && m_timerState == 2) {
    if (GetPopup()) m_popup->KillTimer(kDisplayTimer);
    m_timerState = 0;
    if (GetPopup()) m_popup->Show(false);
    m_active = false;
  }
}

// Must run with the lines already set. One line measuring 80.3 by 13 gives 81 + 14 = 95 wide and
// 13 + 10 = 23 high: 7 pixels of margin at each side, 5 above and below.
CRect CToolTip::CalcTipSize() {
  if (!GetPopup()) return CRect(0, 0, 0, 0);
  Bitmap surface(1, 1, PixelFormat32bppPARGB);
  Graphics g(&surface);
  const size_t count = m_lines.size();
  float widest = 0, total = 0;
  for (size_t i = 0; i < count; ++i) {
    const bool title = i == 0 && count >= 2;
    std::unique_ptr<Font> font(CreateThemeFont(title ? kTitleRole : kBodyRole, kFontSize));
    // A title or a lone line may run to 1000 pixels; body lines wrap at 200, or at the widest line
    // so far. Under a title 250 wide, the body wraps at 250.
    const float layout = title ? 1000.0f : std::max(count == 1 ? 1000.0f : 200.0f, widest);
    const RectF box = MeasureText(&g, m_lines[i], font.get(), layout);
    widest = std::max(widest, box.Width);
    total += box.Height + (i > 0 ? 6.0f : 0.0f);
  }
  return CRect(0, 0, static_cast<int>(std::ceil(widest)) + 14, static_cast<int>(std::ceil(total)) + 10);
}

void CToolTip::ShowNow() {
  StopTimer();
  WindowSystem& system = WindowSystem::Instance();
  if (!m_active || !GetPopup() || !Window::IsWindow(m_owner)) return;
  const CPoint cursor = system.GetCursorPos();
  // m_active stays true on this return, so the next tracked move in the area can start the delay
  // again.
  if (system.WindowFromPoint(cursor) != m_owner) return;  // stays armed
  // Below and right of where the cursor rests now (a move the tip was not told of may have come
  // after it was armed), so that the tip never lies under the pointer and takes its next click.
  m_triggerPos = cursor;
  const CRect size = CalcTipSize();
  // Keeps the right edge on the screen: with a 1920-pixel screen, a 200-pixel tip and the cursor
  // at 1800, x is min(1808, 1720) = 1720.
  const int x = std::min(m_triggerPos.x + 8, system.GetScreenSize().cx - size.Width());
  const int y = m_triggerPos.y + 24;
  NMHDR header{m_popup, m_popup->GetDlgCtrlID(), 0};
  m_owner->SendMessage(WM_NOTIFY, kToolTipShowCode, reinterpret_cast<LPARAM>(&header));
  // The owner's handler ran inside SendMessage and may have hidden the tip or destroyed the popup,
  // so both are checked again.
  if (!GetPopup() || !m_active) return;
  m_popup->Move(CRect(x, y, x + size.Width(), y + size.Height()));
  m_popup->Show(true);
  m_popup->Invalidate();
  m_popup->SetTimer(kDisplayTimer, static_cast<UINT>(m_displayTime));
  m_timerState = 2;
}

bool CToolTip::OnMessage(Window& window, const Message& message, LRESULT* result) {
  // Messages sent while Window::Create is still running also stop here, as m_popup is assigned
  // only after it returns.
  if (&window != m_popup) return false;
  switch (message.message) {
    case WM_TIMER:
      if (message.wParam == kShowTimer) {
        ShowNow();
      } else if (message.wParam == kDisplayTimer) {
        StopTimer();
        window.Show(false);
        m_active = false;
        // With the area emptied, Track starts no new delay until Show supplies another one.
        m_toolArea = CRect();
      }
      return false;
    // Reported as handled without erasing, because OnPaint fills the whole client area itself.
    case WM_ERASEBKGND:
      *result = 0;
      return true;
    case WM_DESTROY:
      // The timer has to be stopped while m_popup is still set; StopTimer reaches the window
      // through it.
      StopTimer();
      m_popup = nullptr;
      return false;
    default:
      return false;
  }
}

void CToolTip::OnPaint(Window& window, Graphics& g, const CRect&) {
  if (m_lines.empty()) return;
  CGraphicsQualityScope quality(&g, true);
  const CRect client = window.GetClientRect();
  const REAL width = static_cast<REAL>(client.Width()), height = static_cast<REAL>(client.Height());
  SolidBrush fill{Color(GetUiThemeValue(kTooltipBackground).m_argb)};
  g.FillRectangle(&fill, RectF(0, 0, width, height));
  Pen border(Color(GetUiThemeValue(kTooltipBorder).m_argb), 1.0f);
  // The outline also covers the pixel at its far edge, so one is taken off to keep the right and
  // bottom sides inside the client.
  g.DrawRectangle(&border, RectF(0, 0, width - 1, height - 1));
  RectF box(7, 5, width - 14, height - 2);
  const size_t count = m_lines.size();
  for (size_t i = 0; i < count; ++i) {
    const bool title = i == 0 && count >= 2;
    std::unique_ptr<Font> font(CreateThemeFont(title ? kTitleRole : kBodyRole, kFontSize));
    const ARGB colour = GetUiThemeValue(title ? kTooltipTitle : kTooltipText).m_argb;
    DrawTextInRect(&g, box, m_lines[i], font.get(), colour, 0, 0, true);
    const RectF measured = MeasureText(&g, m_lines[i], font.get(), width);
    // The 6 is the same gap that CalcTipSize adds between lines.
    box.Y += measured.Height + 6;
  }
}
