#pragma once
// CZoomPanel: a bar below the schematic window that shows the shown module's zoom on a slider,
// the engine's audio load and the shown module's path. The slider and its icons zoom the view;
// hovering them sends a hint to the application's main window.
#include "editor/toolbox/PanelElements.h"
#include "editor/view/ViewPanels.h"
#include "platform/ui/window/Window.h"

class CZoomPanel : public IWindowHandler, public IViewZoomPanel {
 public:
  CZoomPanel() = default;
  ~CZoomPanel() override;
  CZoomPanel(const CZoomPanel&) = delete;
  CZoomPanel& operator=(const CZoomPanel&) = delete;

  bool Create(Window* parent, const CRect& rect);
  void Destroy();
  Window* GetWindow() const { return m_window; }

  // IViewZoomPanel
  void SetView(CSchematicView* view) override;
  CSchematicView* GetView() const override { return m_view; }
  void SetZoom(float gridSize) override;

  void Layout();
  // The hint record to the application's main window.
  void SendHint(const CString& text, const CString& title);

  // The slider position of a grid size, and the grid size of a slider position (1 to 200).
  static float SliderPosition(float gridSize);
  static float GridSizeAt(float position);

  CGOPanelIcon& Icon() { return m_icon; }
  CGOPercentBlock& Percent() { return m_percent; }
  CGOZoomSlider& Slider() { return m_slider; }
  CGOPanelTextArea& Text() { return m_text; }
  // Which elements take part in the layout.
  void SetPresent(bool icon, bool percent, bool slider) {
    m_iconPresent = icon, m_percentPresent = percent, m_sliderPresent = slider;
  }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  void Repaint();
  // Without a view: no hint, no icon, "---", the slider disabled.
  void ShowEmpty();
  void Paint(Gdiplus::Graphics& g);
  void UpdateTexts();
  void ZoomTo(float gridSize);
  void OnMouse(UINT message, CPoint p);

  Window* m_window = nullptr;
  CSchematicView* m_view = nullptr;
  CGOPanelIcon m_icon;
  CGOPercentBlock m_percent;
  CGOZoomSlider m_slider;
  CGOPanelTextArea m_text;
  bool m_iconPresent = true, m_percentPresent = true, m_sliderPresent = true;
  bool m_dragging = false;
  int m_hintPart = -2;  // the part whose hint was sent last (-1 none, -2 not yet)
};
