/*
 * Shows a line of text in a window of its own, with this object as the window's handler. The font
 * lives from WM_CREATE to WM_DESTROY, and painting does nothing without it.
 */
#include "theme/controls/SectionHeader.h"

#include "platform/ui/controls/EditControl.h"
#include "theme/drawing/DrawingText.h"

using namespace Gdiplus;

CSectionHeader::~CSectionHeader() {
  // The window refers to this object as its handler, so it must go first.
  if (Window::IsWindow(m_window)) m_window->Destroy();
}

bool CSectionHeader::Create(const CString& text, const CRect& rect, Window* parent, UINT id) {
  if (Window::IsWindow(m_window)) m_window->Destroy();
  WindowCreateParams params;
  params.title = text.str();
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  m_window = Window::Create(params, this);
  return m_window != nullptr;
}

bool CSectionHeader::OnMessage(Window&, const Message& message, LRESULT*) {
  if (message.message == WM_CREATE) m_font = CreateFontForCellHeight("Tahoma", 13, m_bold ? FontStyleBold : FontStyleRegular);
  if (message.message == WM_DESTROY) m_font.reset();
  // False leaves these messages to further handling; the font work is only an addition.
  return false;
}

void CSectionHeader::OnPaint(Window& window, Graphics& g, const CRect&) {
  if (!m_font) return;
  const std::u16string wide = AnsiToWide(window.GetTitle());
  std::unique_ptr<StringFormat> format(StringFormat::GenericTypographic());
  if (!m_transparent) {
    // The huge layout width keeps the text from wrapping, so the background covers just the text's
    // own extent, not the whole window.
    RectF box;
    g.MeasureString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<INT>(wide.size()), m_font.get(),
                    RectF(0, 0, 100000, 1000), format.get(), &box);
    SolidBrush back{Color(ColorRefToArgb(m_background))};
    g.FillRectangle(&back, RectF(0, 0, box.Width, box.Height));
  }
  // The conversion swaps red and blue and makes the colour opaque: 0x0000FF becomes 0xFFFF0000.
  SolidBrush ink{Color(ColorRefToArgb(m_textColour))};
  g.DrawString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<INT>(wide.size()), m_font.get(), PointF(0, 0),
               format.get(), &ink);
}
