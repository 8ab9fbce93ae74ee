#pragma once
// The editor's own tooltip: a borderless pop-up owned by the editor window. The owner gives it a
// text and the area of its client window the text belongs to; the tip shows below and right of the
// cursor once the mouse has rested in the area for the show delay, and goes when the mouse moves,
// a button is pressed, the wheel turns or the display time runs out. The first of two or more lines
// is a title; the tip sizes itself to its text and paints in the ui theme's tooltip colours.
#include <string>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Window.h"

constexpr WPARAM kToolTipShowCode = 99003;

class CToolTip : public IWindowHandler {
 public:
  explicit CToolTip(Window* parent);
  ~CToolTip() override;
  CToolTip(const CToolTip&) = delete;
  CToolTip& operator=(const CToolTip&) = delete;

  void CreateForOwner();
  bool CreatePopup(Window* owner);
  void Show(const CString& text, const CRect& area);
  void ShowAtRect(const CString& text, const Gdiplus::RectF& area);
  void Hide();
  void RelayEvent(const Message& message);
  void SetText(const CString& text);
  void Activate();
  void Track();
  CRect CalcTipSize();

  Window* GetPopup() const { return Window::IsWindow(m_popup) ? m_popup : nullptr; }
  bool IsActive() const { return m_active; }
  int GetTimerState() const { return m_timerState; }
  const CRect& GetToolArea() const { return m_toolArea; }
  const std::vector<CString>& GetLines() const { return m_lines; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  void StopTimer();
  void ShowNow();

  bool m_active = false;
  int m_timerState = 0;
  int m_showDelay = 1000;
  int m_displayTime = 60000;
  CRect m_toolArea;
  CPoint m_triggerPos;
  Window* m_owner = nullptr;
  std::vector<CString> m_lines;
  Window* m_parent;
  Window* m_popup = nullptr;
};
