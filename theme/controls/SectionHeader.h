/*
 * A child control that handles its own window: Create makes the window, and its messages and
 * painting come back through the two overrides. The object keeps a plain pointer to that window,
 * and GetWindow checks it with Window::IsWindow, so a window that is gone is handed out as null.
 */
#pragma once
// A static text that draws a section caption in bold Tahoma at its top-left corner.
#include <memory>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Window.h"
#include "theme/controls/ControlColours.h"

class CSectionHeader : public IWindowHandler {
 public:
  CSectionHeader() = default;
  ~CSectionHeader() override;
  CSectionHeader(const CSectionHeader&) = delete;
  CSectionHeader& operator=(const CSectionHeader&) = delete;

  bool Create(const CString& text, const CRect& rect, Window* parent, UINT id);
  Window* GetWindow() const { return Window::IsWindow(m_window) ? m_window : nullptr; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  Window* m_window = nullptr;
  bool m_bold = true;
  bool m_transparent = true;
  // COLORREF holds its bytes as 0x00BBGGRR; the two greys have equal channels, so the order makes
  // no difference here.
  COLORREF m_background = 0x545454;
  COLORREF m_textColour = 0x404040;
  std::unique_ptr<Gdiplus::Font> m_font;
};
