#pragma once
// The toolbox's child windows beside its item list: the search bar along the top, the tag bar down
// the left side and the filter pane above the list. The toolbox calls what is declared here.
#include "platform/ui/Window.h"

class CToolbox;

// Base of the three panes: a child window of the toolbox with its own handler.
class CToolboxPane : public IWindowHandler {
 public:
  explicit CToolboxPane(CToolbox* owner) : m_owner(owner) {}
  ~CToolboxPane() override;
  CToolboxPane(const CToolboxPane&) = delete;
  CToolboxPane& operator=(const CToolboxPane&) = delete;

  bool Create(Window* parent, const CRect& rect, UINT id);
  Window* GetWindow() const { return Window::IsWindow(m_hWnd) ? m_hWnd : nullptr; }

 protected:
  CToolbox* m_owner;
  Window* m_hWnd = nullptr;
};

class CToolboxSearchBar : public CToolboxPane {
 public:
  using CToolboxPane::CToolboxPane;
  // Empties the shown search text (and the edit field) and repaints the bar.
  void Reset(int state = 0);
};

class CToolboxTagBar : public CToolboxPane {
 public:
  using CToolboxPane::CToolboxPane;
  // Places the tag buttons; with notify, lets the toolbox lay out again (only when the width
  // changed, unless forced).
  void Layout(bool notify, bool force);
  // The width the bar wants (0 while the tag bar is off).
  int Width();
  // Unselects every tag button and repaints.
  void ClearSelection();
  void Redraw();
};

class CToolboxFilterPane : public CToolboxPane {
 public:
  using CToolboxPane::CToolboxPane;
  // Places the buttons for a width (negative: the client width) and computes the height.
  void Layout(int width);
  void DeselectAll(bool repaint);
  void Redraw();
  int GetHeight() const { return m_height; }

 protected:
  int m_height = 0;
};
