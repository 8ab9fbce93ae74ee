#pragma once
// CNavigationPanel: the view's navigation path as a horizontal strip of tiles, each a picture of
// one module with its caption and function-key shortcut; the current tile shows the view's visible
// area, each tile an arrow to where the next module sits in it, and the wireless partner followed.
// A click on a tile shows its module; the wheel and the scroll bar scroll the strip.
#include <vector>

#include "catalogue/GraphicsObj.h"
#include "editor/view/ViewPanels.h"
#include "platform/ui/window/Window.h"
#include "theme/drawing/OffscreenBuffer.h"

class CInst;

// The strip's horizontal scroll bar: position 0..1 and the thumb's share of the track.
class CGONavScrollBar : public CGraphicsObj {
 public:
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  float position = 0.0f;
  float thumbRatio = 1.0f;
};

class CNavigationPanel : public IWindowHandler, public IViewNavigationPanel {
 public:
  CNavigationPanel() = default;
  ~CNavigationPanel() override;
  CNavigationPanel(const CNavigationPanel&) = delete;
  CNavigationPanel& operator=(const CNavigationPanel&) = delete;

  bool Create(Window* parent, const CRect& rect);
  void Destroy();
  Window* GetWindow() const { return m_window; }

  // IViewNavigationPanel
  void SetView(CSchematicView* view) override;
  CSchematicView* GetView() const override { return m_view; }
  void Layout() override;
  void Refresh(bool currentOnly, bool dropPreviews) override;
  void EnsureVisible(int index, bool animate) override;

  // The change made to the scroll offset.
  float ScrollBy(float delta);
  void AnimatedScroll(float delta);
  void Render(Gdiplus::Graphics& g);
  void ResendMouseMove();

  // --- Geometry (client pixels) ------------------------------------------------------------------
  int EntryCount() const;
  float Step() const;
  float ContentWidth() const;
  Gdiplus::RectF SlotRect(int i) const;        // on screen
  Gdiplus::RectF TileRect(int i) const;        // before scrolling
  Gdiplus::RectF ScreenTileRect(int i) const;  // on screen
  float TileScale(int i) const;
  // Where entry i + 1's module sits in tile i, relative to the tile's top-left; empty when none.
  Gdiplus::RectF ChildRect(int i) const;
  // The component of the wireless navigation (origin or partner) marked in tile i, relative to
  // the tile's top-left; empty unless tile i is the deepest that holds it.
  Gdiplus::RectF WirelessRect(int i, bool partner) const;
  float GetScrollOffset() const { return m_offset; }
  const CGONavScrollBar& GetScrollBar() const { return m_scrollBar; }
  // The entry whose tile is under a client point, or -1.
  int EntryAt(CPoint p) const;
  // Sets the client size used by the geometry when there is no window (tests of the layout).
  void SetClientSize(float width, float height) { m_width = width, m_height = height; }
  // Entry i's module picture drawn into a tile rectangle (its top-left the picture's origin).
  void DrawModulePicture(Gdiplus::Graphics& g, int i, const Gdiplus::RectF& tile);
  // How many frames the last AnimatedScroll drew.
  int GetLastAnimationFrames() const { return m_frames; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  CInst* EntryModule(int i) const;
  void DropPreviews(bool currentOnly);
  void Repaint();
  void DrawPreview(Gdiplus::Graphics& g, int i, const Gdiplus::RectF& tile);
  void DrawCaption(Gdiplus::Graphics& g, int i);
  void DrawShortcut(Gdiplus::Graphics& g, int i, const Gdiplus::RectF& tile);
  void DrawParentArrow(Gdiplus::Graphics& g, int i);
  void DrawWirelessMarker(Gdiplus::Graphics& g, int i);
  void DrawWirelessLink(Gdiplus::Graphics& g);
  void DrawViewArea(Gdiplus::Graphics& g, int i);

  Window* m_window = nullptr;
  CSchematicView* m_view = nullptr;
  CGONavScrollBar m_scrollBar;
  COffscreenBuffer m_buffer;
  float m_width = 0.0f, m_height = 0.0f;
  float m_offset = 0.0f;
  int m_frames = 0;
};
