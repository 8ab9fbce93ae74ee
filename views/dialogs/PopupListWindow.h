#pragma once
// The list window of the popup list: a borderless top-level window that opens with the current
// choice lying over the control, holds the mouse capture while the button is down, highlights the
// row under the pointer, scrolls by itself every 100 ms while the pointer is held above or below it,
// and closes on the button's release, telling its owner to commit the highlighted row.
#include <memory>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Window.h"

namespace Gdiplus {
class Font;
}

class IPopupListOwner {
 public:
  virtual ~IPopupListOwner() = default;
  virtual void CommitSelection() = 0;
};

class CVKGuiPopupList : public IWindowHandler {
 public:
  static constexpr UINT_PTR kScrollTimer = 1;
  static constexpr UINT kScrollPeriodMs = 100;
  static constexpr int kScrollZone = 50;  // pixels per row of scroll step outside the window

  explicit CVKGuiPopupList(IPopupListOwner* owner) : m_owner(owner) {}
  ~CVKGuiPopupList() override;
  CVKGuiPopupList(const CVKGuiPopupList&) = delete;
  CVKGuiPopupList& operator=(const CVKGuiPopupList&) = delete;

  void SetItems(const std::vector<CString>& items) { m_items = items; }
  void SetMaxRows(int rows) { m_maxRows = rows; }
  // COLORREF values (0x00BBGGRR).
  void SetColours(uint32_t text, uint32_t back) {
    m_textColour = text;
    m_backColour = back;
  }
  // Highlights the first item equal to the text and scrolls it to the middle; -1 when absent.
  void SetCurrent(const CString& text);
  // Opens the window: rect in the parent's client pixels (the control), face and style of the font.
  void Show(Window* parent, const CRect& rect, const CString& face, int style);
  // Closes the window without committing (the owner is going away).
  void Close();
  CString GetCurrentText() const;

  bool IsOpen() const;
  Window* GetWindow() const { return IsOpen() ? m_wnd : nullptr; }
  int GetRowHeight() const { return m_rowHeight; }
  int GetVisibleRows() const { return m_visibleRows; }
  int GetFirstRow() const { return m_firstRow; }
  int GetCurrent() const { return m_current; }
  int GetScrollStep() const { return m_scrollStep; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  int Count() const { return static_cast<int>(m_items.size()); }
  int LastFirstRow() const { return Count() - m_visibleRows; }
  void OnMouseMove(CPoint screen);
  void OnTimer();
  void OnButtonUp();

  IPopupListOwner* m_owner;
  Window* m_wnd = nullptr;
  std::vector<CString> m_items;
  int m_rowHeight = 0;
  int m_maxRows = 8;
  int m_visibleRows = 8;
  int m_firstRow = 0;
  int m_current = -1;
  bool m_notifyOwner = true;
  int m_scrollStep = 0;
  bool m_inside = false;
  std::unique_ptr<Gdiplus::Font> m_font;
  uint32_t m_backColour = 0xFFFFFF;
  uint32_t m_highlightBackColour = 12806450;  // RGB 50, 105, 195
  uint32_t m_textColour = 0;
  uint32_t m_highlightTextColour = 0xFFFFFF;
};
