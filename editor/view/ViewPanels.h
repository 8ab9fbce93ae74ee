#pragma once
// The side panels a schematic view can have attached: the navigation panel (the view's navigation
// path as tiles) and the zoom panel. Attaching is mutual: a panel's SetView tells the view, and
// the view's setter calls the panel's SetView.
class CSchematicView;

class IViewNavigationPanel {
 public:
  virtual ~IViewNavigationPanel() = default;
  virtual void SetView(CSchematicView* view) = 0;
  virtual CSchematicView* GetView() const = 0;
  virtual void Layout() = 0;
  // Repaints the current entry or all of them, dropping their previews when asked.
  virtual void Refresh(bool currentOnly, bool dropPreviews) = 0;
  virtual void EnsureVisible(int index, bool animate) = 0;
};

class IViewZoomPanel {
 public:
  virtual ~IViewZoomPanel() = default;
  virtual void SetView(CSchematicView* view) = 0;
  virtual CSchematicView* GetView() const = 0;
  // The shown module's grid size (pixels per grid unit).
  virtual void SetZoom(float gridSize) = 0;
};
