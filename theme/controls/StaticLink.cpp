#include "theme/controls/StaticLink.h"

#include "platform/ui/window/Cursor.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/dialogs/ShellOpen.h"
#include "theme/drawing/DrawingText.h"

using namespace Gdiplus;

namespace {

// The folder part of a path: what lies before its last separator ('\\' or '/'); empty without one.
std::string FolderOf(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace

CStaticLink::~CStaticLink() {
  if (Window::IsWindow(m_window)) m_window->Destroy();
}

bool CStaticLink::Create(const CString& text, UINT style, const CRect& rect, Window* parent, UINT id) {
  if (Window::IsWindow(m_window)) m_window->Destroy();
  m_style = style;
  WindowCreateParams params;
  params.title = text.str();
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  m_window = Window::Create(params, this);
  return m_window != nullptr;
}

void CStaticLink::SetFont(const Font* font) {
  m_font.reset(font ? font->Clone() : nullptr);
  m_linkFont.reset();
  if (Window* w = GetWindow()) w->Invalidate();
}

ARGB CStaticLink::TextColour() const {
  if (!IsTextType()) return 0xFF000000;
  return ColorRefToArgb(m_visited ? m_visitedColour : m_linkColour);
}

void CStaticLink::OnClicked() {
  if (m_link.IsEmpty() && GetWindow()) m_link = GetWindow()->GetTitle();
  const std::string target = Cp1252ToUtf8(m_link.str());
  // The opener is started without a shell and never given a text it could take for an option.
  bool opened = ShellOpen(target);
  if (!opened) {
    const std::string folder = FolderOf(target);
    if (!folder.empty()) opened = ShellOpen(target, folder);
    if (!opened) return;  // a second failure is not reported and the colour stays
  }
  m_visited = true;
  if (Window* w = GetWindow()) w->Invalidate();
}

bool CStaticLink::OnMessage(Window& window, const Message& message, LRESULT* result) {
  switch (message.message) {
    case WM_CREATE:
      // Clicks are reported only with the notify style.
      m_style |= SS_NOTIFY;
      return false;
    case WM_SETCURSOR:
      // The library's hand cursor; the window system shows its own pointing hand for it.
      SetCursor(IDC_HAND);
      *result = 1;
      return true;
    case WM_LBUTTONDOWN:
      m_pressed = true;
      return true;
    case WM_LBUTTONUP:
      if (m_pressed && window.GetClientRect().PtInRect(message.point) && (m_style & SS_NOTIFY)) {
        m_pressed = false;
        OnClicked();
      }
      m_pressed = false;
      return true;
    default:
      return false;
  }
}

void CStaticLink::OnPaint(Window& window, Graphics& g, const CRect&) {
  if (!m_font) m_font = CreateFontForCellHeight("Tahoma", 13, FontStyleRegular);
  Font* font = m_font.get();
  if (IsTextType()) {
    if (!m_linkFont) {
      FontFamily family;
      if (m_font->GetFamily(&family) == Ok) m_linkFont = std::make_unique<Font>(&family, m_font->GetSize(), m_font->GetStyle() | FontStyleUnderline, m_font->GetUnit());
    }
    if (m_linkFont) font = m_linkFont.get();
  }
  const CRect client = window.GetClientRect();
  const int align = (m_style & 0xFF) == SS_CENTER ? 1 : (m_style & 0xFF) == SS_RIGHT ? 2 : 0;
  DrawTextInRect(&g, RectF(0, 0, static_cast<REAL>(client.Width()), static_cast<REAL>(client.Height())), window.GetTitle(),
                 font, TextColour(), align, 0, true);
}
