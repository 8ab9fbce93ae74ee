#pragma once
// A static text that behaves as a hyperlink: drawn underlined in the link colour (the visited colour
// once opened), a pointing hand over it, and a click opens its text with the desktop's opener.
#include <memory>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Window.h"
#include "theme/controls/ControlColours.h"

// Static control types (the low byte of the style): text types are 0 to 2.
enum : UINT { SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_BITMAP = 0xE, SS_NOTIFY = 0x100 };

class CStaticLink : public IWindowHandler {
 public:
  CStaticLink() = default;
  ~CStaticLink() override;
  CStaticLink(const CStaticLink&) = delete;
  CStaticLink& operator=(const CStaticLink&) = delete;

  bool Create(const CString& text, UINT style, const CRect& rect, Window* parent, UINT id);
  Window* GetWindow() const { return Window::IsWindow(m_window) ? m_window : nullptr; }
  UINT GetStyle() const { return m_style; }
  // The control's font (the link draws an underlined copy); the control keeps a copy.
  void SetFont(const Gdiplus::Font* font);

  // Opens the link (the window text when none was set): see the click rule.
  void OnClicked();
  bool IsVisited() const { return m_visited; }
  const CString& GetLinkText() const { return m_link; }
  // The colour the text is drawn in (ARGB).
  Gdiplus::ARGB TextColour() const;

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

  COLORREF m_linkColour = 0xFF0000;
  COLORREF m_visitedColour = 0x800080;

 private:
  bool IsTextType() const { return (m_style & 0xFF) <= SS_RIGHT; }

  Window* m_window = nullptr;
  UINT m_style = 0;
  bool m_visited = false;
  CString m_link;
  std::unique_ptr<Gdiplus::Font> m_font;      // the control's font
  std::unique_ptr<Gdiplus::Font> m_linkFont;  // its underlined copy, made on first paint
  bool m_pressed = false;
};
