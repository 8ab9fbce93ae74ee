/*
 * Lets the user pick one item from a list while the mouse button is held. Items, row limit and
 * current choice are set before Show, which sizes and places the window from them and takes the
 * mouse capture. OnMessage then routes pointer moves, which change m_current or the scroll step,
 * timer ticks, which move m_firstRow, and the release, which closes the window and calls the
 * owner. Both m_current and m_firstRow are indices into m_items, with -1 in m_current for no
 * choice.
 */
#include "views/dialogs/PopupListWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingText.h"

namespace {

constexpr uint32_t kFrameColour = 0x696969;  // the system's dark 3D shadow
constexpr int kArrowSize = 8;

// Red is in the lowest byte: 12806450 is 0xC36932, which gives red 0x32, green 0x69 and blue 0xC3.
// Alpha is set to opaque.
Gdiplus::Color FromColorRef(uint32_t ref) {
  return Gdiplus::Color(0xFF, static_cast<uint8_t>(ref), static_cast<uint8_t>(ref >> 8), static_cast<uint8_t>(ref >> 16));
}

// A font whose line height is about the given number of pixels.
Gdiplus::Font* CreateListFont(const CString& face, int height, int style) {
  const int gdiStyle = style == 1 ? Gdiplus::FontStyleBold : style == 2 ? Gdiplus::FontStyleItalic : Gdiplus::FontStyleRegular;
  const float cell = static_cast<float>(std::max(height, 1));
  std::unique_ptr<Gdiplus::Font> probe(CreateFontFromName(face, cell, gdiStyle));
  if (!probe) return nullptr;
  Gdiplus::Bitmap scratch(1, 1);
  Gdiplus::Graphics g(&scratch);
  // Line height is taken to grow in proportion to size, so one probe is enough: for a height of 20
  // whose probe line measures 25, the final size is 20 * 20 / 25 = 16.
  const float line = probe->GetHeight(&g);
  // Guards the division below; the probe itself then serves as the font. The caller owns the
  // result either way.
  if (!(line > 0.0f)) return probe.release();
  return CreateFontFromName(face, cell * cell / line, gdiStyle);
}

}  // namespace

CVKGuiPopupList::~CVKGuiPopupList() { Close(); }

bool CVKGuiPopupList::IsOpen() const { return m_wnd && Window::IsWindow(m_wnd); }

void CVKGuiPopupList::Close() {
  if (!IsOpen()) {
    // The window may have been destroyed without Close, so the stale pointer is dropped.
    m_wnd = nullptr;
    return;
  }
  Window* wnd = m_wnd;
  // Cleared before the calls below, so that messages arriving while the window is torn down fail
  // the check in OnMessage. m_current is kept, since the owner reads it after closing.
  m_wnd = nullptr;
  if (WindowSystem::Instance().GetCapture() == wnd) WindowSystem::Instance().ReleaseCapture();
  wnd->Destroy();
  m_font.reset();
}

void CVKGuiPopupList::SetCurrent(const CString& text) {
  const auto hit = std::find(m_items.begin(), m_items.end(), text);
  if (hit == m_items.end()) {
    m_current = -1;
    return;
  }
  m_current = static_cast<int>(hit - m_items.begin());
  // Clamped at both ends: with 10 items, 8 rows and item 7 current, 7 - 4 = 3 is cut to the last
  // first row, 2. The outer max matters when there are fewer items than rows, as LastFirstRow is
  // then negative.
  m_firstRow = std::max(0, std::min(m_current - m_visibleRows / 2, LastFirstRow()));
}

CString CVKGuiPopupList::GetCurrentText() const {
  // The pointer leaving the window sets -1, so a release there yields an empty text.
  return m_current >= 0 && m_current < Count() ? m_items[static_cast<size_t>(m_current)] : CString();
}

void CVKGuiPopupList::Show(Window* parent, const CRect& rect, const CString& face, int style) {
  if (!parent || IsOpen()) return;
  const CPoint topLeft = parent->ClientToScreen(rect.TopLeft());
  const CRect screen(topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height());

  m_font.reset(CreateListFont(face, screen.Height(), style));
  m_visibleRows = std::min(Count(), m_maxRows);
  // Stays 0 without a font, which OnMouseMove checks before dividing by it.
  m_rowHeight = 0;
  int widest = 0;
  if (m_font) {
    Gdiplus::Bitmap scratch(1, 1);
    Gdiplus::Graphics g(&scratch);
    m_rowHeight = static_cast<int>(std::ceil(m_font->GetHeight(&g)));
    for (const CString& item : m_items) {
      const Gdiplus::RectF box = MeasureText(&g, item, m_font.get(), 10000.0f);
      m_rowHeight = std::max(m_rowHeight, static_cast<int>(std::ceil(box.Height)));
      widest = std::max(widest, static_cast<int>(std::ceil(box.Width)));
    }
  }
  const int height = m_visibleRows * m_rowHeight + 2;
  // A scrolling list gets 12 extra pixels instead of 4, leaving room for the arrows, and the
  // window is never narrower than the control.
  const int width = std::max(widest + (Count() > m_visibleRows ? 12 : 4), screen.Width());

  // The row of the current item inside the window, so that it lies over the control.
  int row = m_visibleRows / 2;
  if (m_current >= 0) {
    if (m_current < row) {
      row = m_current;
    } else {
      m_firstRow = std::min(m_current - row, LastFirstRow());
      // Near the end of the list the window cannot scroll far enough to keep the item in the
      // middle row. With 20 items, 8 rows and item 18 current, the first row is 12 and the item
      // sits in row 18 - 12 = 6.
      if (Count() - m_current - 1 < m_visibleRows - row - 1) row = m_current - LastFirstRow();
    }
  }

  WindowCreateParams params;
  // Shifted up by the rows above the current one: row 6 at 20 pixels puts the top 120 pixels above
  // the control.
  params.rect = CRect(screen.left, screen.top - row * m_rowHeight, screen.left + width, screen.top - row * m_rowHeight + height);
  params.popup = true;
  params.owner = parent->GetTopLevel();
  params.visible = false;
  m_notifyOwner = true;
  m_inside = false;
  m_scrollStep = 0;
  m_wnd = Window::Create(params, this);
  if (!m_wnd) return;
  WindowSystem::Instance().SetCapture(m_wnd);
  m_wnd->Show(true);
}

bool CVKGuiPopupList::OnMessage(Window& window, const Message& message, LRESULT* result) {
  // m_wnd is still null while Window::Create runs, so messages sent during creation are declined
  // too.
  if (&window != m_wnd) return false;
  switch (message.message) {
    // OnPaint fills the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND:
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      // Screen coordinates, because OnMouseMove compares the point with the window's screen
      // rectangle; under capture it may lie outside.
      OnMouseMove(window.ClientToScreen(CPoint(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam))));
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      OnButtonUp();
      *result = 0;
      return true;
    case WM_TIMER:
      if (message.wParam != kScrollTimer) return false;
      OnTimer();
      *result = 0;
      return true;
    default:
      return false;
  }
}

void CVKGuiPopupList::OnMouseMove(CPoint p) {
  const CRect r = m_wnd->GetWindowRect();
  if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
    if (!m_inside) m_wnd->KillTimer(kScrollTimer);
    m_inside = true;
    if (m_rowHeight > 0) {
      // With 20-pixel rows and first row 5, a point 47 pixels below the top gives 2 + 5 = 7.
      const int row = (p.y - r.top) / m_rowHeight + m_firstRow;
      if (row != m_current) {
        m_current = row;
        m_wnd->Invalidate();
        m_wnd->UpdateWindow();
      }
    }
    return;
  }
  if (m_current != -1) {
    m_current = -1;
    m_wnd->Invalidate();
    m_wnd->UpdateWindow();
  }
  // Beside the window m_inside is left as it was, so a later move above or below can still start
  // the timer.
  if (p.x < r.left || p.x > r.right) return;
  // Started only on the first move out; later moves change the step without restarting the period.
  if (m_inside) m_wnd->SetTimer(kScrollTimer, kScrollPeriodMs);
  const int d = (p.y - r.top) / kScrollZone;  // C++ division truncates towards zero
  if (p.y < r.top) {
    // A point 30 pixels above truncates to 0 and is raised to one row per tick; 120 pixels above
    // gives two.
    m_scrollStep = d != 0 ? d : -1;
  } else {
    m_scrollStep = d;
  }
  m_inside = false;
}

void CVKGuiPopupList::OnTimer() {
  m_firstRow = std::max(0, std::min(m_firstRow + m_scrollStep, LastFirstRow()));
  if (m_scrollStep != 0) m_wnd->Invalidate();
}

void CVKGuiPopupList::OnButtonUp() {
  // Closing first means the capture and window are gone before the owner reacts; the choice
  // survives in m_current.
  Close();
  if (m_notifyOwner && m_owner) m_owner->CommitSelection();
}

void CVKGuiPopupList::OnPaint(Window& window, Gdiplus::Graphics& g, const CRect&) {
  const CRect client = window.GetClientRect();
  const Gdiplus::SolidBrush back(FromColorRef(m_backColour));
  g.FillRectangle(&back, 0.0f, 0.0f, static_cast<float>(client.Width()), static_cast<float>(client.Height()));
  for (int i = 0; i < m_visibleRows && m_firstRow + i < Count(); ++i) {
    const int item = m_firstRow + i;
    const bool current = item == m_current;
    const Gdiplus::SolidBrush rowBrush(FromColorRef(current ? m_highlightBackColour : m_backColour));
    const float top = static_cast<float>(i * m_rowHeight);
    g.FillRectangle(&rowBrush, 0.0f, top, static_cast<float>(client.Width()), static_cast<float>(m_rowHeight));
    if (!m_font) continue;
    const Gdiplus::SolidBrush textBrush(FromColorRef(current ? m_highlightTextColour : m_textColour));
    const std::u16string wide = AnsiToWide(m_items[static_cast<size_t>(item)]);
    g.DrawString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), m_font.get(),
                 Gdiplus::PointF(2.0f, top), nullptr, &textBrush);
  }
  // Scroll arrows as small triangles at the right edge.
  if (Count() > m_visibleRows) {
    const Gdiplus::SolidBrush black(Gdiplus::Color(0xFF, 0, 0, 0));
    const float x = static_cast<float>(client.right - kArrowSize);
    if (m_firstRow > 0) {
      const float y = static_cast<float>(client.top) + 1.0f;
      const Gdiplus::PointF up[3] = {{x + 1.0f, y + 5.0f}, {x + 7.0f, y + 5.0f}, {x + 4.0f, y + 2.0f}};
      g.FillPolygon(&black, up, 3);
    }
    if (m_firstRow < LastFirstRow()) {
      const float y = static_cast<float>(client.bottom - kArrowSize) - 1.0f;
      const Gdiplus::PointF down[3] = {{x + 1.0f, y + 3.0f}, {x + 7.0f, y + 3.0f}, {x + 4.0f, y + 6.0f}};
      g.FillPolygon(&black, down, 3);
    }
  }
  const Gdiplus::Pen frame(FromColorRef(kFrameColour), 1.0f);
  // One pixel less than the client size keeps the right and bottom edges of the frame inside it.
  g.DrawRectangle(&frame, 0.5f, 0.5f, static_cast<float>(client.Width()) - 1.0f, static_cast<float>(client.Height()) - 1.0f);
}
