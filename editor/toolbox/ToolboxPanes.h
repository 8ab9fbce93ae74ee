#pragma once
// The toolbox's child windows beside its item list: the search bar along the top (typing rebuilds
// the list), the tag bar down the left side (tag buttons select tags) and the filter pane above the
// list (kind and connector-type buttons filter, the zoom slider sets the pictures' scale).
#include <memory>
#include <vector>

#include "editor/toolbox/PanelElements.h"
#include "editor/toolbox/ToolboxItem.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/window/Window.h"
#include "theme/drawing/OffscreenBuffer.h"

class CToolbox;

// A button of the panes with a short text and a value (a kind bit or a connector data type).
class CGOToolboxTextButton : public CGOToolboxButton {
 public:
  CGOToolboxTextButton(const CString& text, int value, float width, float height);
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  const CString& GetText() const { return m_text; }
  int GetValue() const { return m_value; }
  // A tag button's text starting "---" makes it a separator; its label is the rest, trimmed.
  bool IsSeparator() const;
  CString GetLabel() const;
  // The second state flag of a tag button.
  bool m_second = false;
  // Fill colours (normal, active) and the text colour.
  Gdiplus::ARGB m_fill = 0xFFFFFFFFu, m_activeFill = 0xFF6496DCu, m_textColour = 0xFF404040u;

 private:
  CString m_text;
  int m_value;
};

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
  ~CToolboxSearchBar() override;
  // Empties the shown search text, hides the clear button and the edit field (its text emptied),
  // clears the edit-active flag and repaints at once; the state byte holds state meanwhile, 1 after.
  void Reset(int state = 0);
  // Opens the edit field with the keyboard focus.
  void BeginEdit();
  const CString& GetShownText() const { return m_text; }
  bool IsEditActive() const { return m_editActive; }
  EditControl* GetEdit() const { return m_edit.get(); }
  const CGraphicsObj& GetClearButton() const { return m_clear; }
  int GetState() const { return m_state; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  // Shown while there is a search text.
  class CClearButton : public CGraphicsObj {
   public:
    CClearButton() { m_visible = false; }
    void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  };
  void OnTextChanged();
  void Repaint();
  CString m_text;
  CClearButton m_clear;
  std::unique_ptr<EditControl> m_edit;
  bool m_editActive = false;
  int m_state = 1;
};

class CToolboxTagBar : public CToolboxPane {
 public:
  using CToolboxPane::CToolboxPane;
  // Makes a button for every tag the catalogue's items carry (sorted without case), keeping the
  // selected ones selected, and lays them out.
  void RebuildButtons();
  // The row height of a button for the client height and the number of buttons.
  float ButtonHeight() const;
  static float ButtonHeightFor(float clientHeight, int buttons);
  // Places the tag buttons; with notify, lets the toolbox lay out again (only when the width
  // changed, unless forced).
  void Layout(bool notify, bool force);
  Gdiplus::RectF BoundingRect() const;
  // The width the bar wants (0 while the tag bar is off).
  int Width();
  // Unselects every tag button and repaints.
  void ClearSelection();
  void Redraw();
  void Paint(Gdiplus::Graphics& g);

  std::vector<std::unique_ptr<CGOToolboxTextButton>>& Buttons() { return m_buttons; }
  CGOToolboxTextButton& Extra() { return m_extra; }
  void SetColumnWidth(float width) { m_columnWidth = width; }
  void SetSpecialButton(CGOToolboxTextButton* button) { m_special = button; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  std::vector<std::unique_ptr<CGOToolboxTextButton>> m_buttons;
  float m_columnWidth = 80.0f;
  // After the last tag: a button that unselects every tag.
  CGOToolboxTextButton m_extra{"All", 0, 0.0f, 0.0f};
  CGOToolboxTextButton* m_held = nullptr;
  CGOToolboxTextButton* m_special = nullptr;
  COffscreenBuffer m_buffer;
};

class CToolboxFilterPane : public CToolboxPane {
 public:
  explicit CToolboxFilterPane(CToolbox* owner);
  // Places the buttons for a width (negative: the client width) and computes the height.
  void Layout(int width);
  void DeselectAll(bool repaint);
  void Redraw();
  void Paint(Gdiplus::Graphics& g);
  int GetHeight() const { return m_height; }

  std::vector<std::unique_ptr<CGOToolboxTextButton>>& Upper() { return m_upper; }
  std::vector<std::unique_ptr<CGOToolboxTextButton>>& Lower() { return m_lower; }
  CGOToolboxTextButton& Trailing() { return m_trailing; }
  CGOZoomSlider& Slider() { return m_slider; }
  // The picture scale of a slider position and back (0 to 10; 0 shows no pictures).
  static float ScaleAt(float position) { return position * 10.0f; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 protected:
  int m_height = 0;

 private:
  void Toggle(CGOToolboxTextButton* button, bool kind);
  void SetScaleFromSlider(float x);
  std::vector<std::unique_ptr<CGOToolboxTextButton>> m_upper;  // kinds
  std::vector<std::unique_ptr<CGOToolboxTextButton>> m_lower;  // connector types
  CGOToolboxTextButton m_trailing{"x", 0, 18.0f, 16.0f};    // clears the type buttons
  CGOZoomSlider m_slider;
  COffscreenBuffer m_buffer;
  bool m_sliding = false;
};
