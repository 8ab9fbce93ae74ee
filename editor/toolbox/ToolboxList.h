#pragma once
// CToolboxList: the toolbox's item list, a child window that shows the filtered and sorted items
// as one column of rows, scrolls them (also with a short animation), tracks a current item, keeps
// module pictures only for rows near the visible area and paints through a back buffer. It owns
// none of the items. With the mouse: the star toggles an item's favourite state, the wheel and the
// scroll bar scroll, and an item dragged onto the schematic window is dropped there.
#include <vector>

#include "catalogue/GraphicsObj.h"
#include "platform/ui/window/Window.h"
#include "theme/drawing/OffscreenBuffer.h"

class CGOToolboxItem;
class CGOToolboxButton;
class CToolbox;

// The item count at the list's top right.
class CGOToolboxListBadge : public CGraphicsObj {
 public:
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  int m_count = 0;
};

// The vertical scroll bar along the right edge: the scroll fraction places the handle, the
// visible fraction sizes it.
class CGOToolboxListScrollBar : public CGraphicsObj {
 public:
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  Gdiplus::RectF HandleRect() const;
  float m_fraction = 0.0f;
  float m_visibleFraction = 1.0f;
  bool m_hover = false;
  bool m_down = false;
};

class CToolboxList : public IWindowHandler {
 public:
  explicit CToolboxList(CToolbox* owner);
  ~CToolboxList() override;
  CToolboxList(const CToolboxList&) = delete;
  CToolboxList& operator=(const CToolboxList&) = delete;

  // Creates the list as a child of parent at rect (parent's client coordinates).
  bool Create(Window* parent, const CRect& rect, UINT id);
  Window* GetWindow() const { return Window::IsWindow(m_hWnd) ? m_hWnd : nullptr; }
  void TakeFocus();

  // Takes a new list of shown items (top to bottom), lays them out and releases the module
  // instances of items that left the list.
  void SetItems(const std::vector<CGOToolboxItem*>& items);
  const std::vector<CGOToolboxItem*>& GetItems() const { return m_items; }
  void LayoutItems();

  // The offset (0 or negative) added to every row's y; clamped to the content.
  void SetScrollOffset(float offset);
  float GetScrollOffset() const { return m_scrollOffset; }
  float ScrollFraction(float offset) const;
  float GetScrollFraction() const { return m_scrollFraction; }
  float GetVisibleFraction() const { return m_visibleFraction; }
  float GetRowsPerPage() const { return m_rowsPerPage; }
  float GetContentHeight() const;

  void SetCurrentItem(CGOToolboxItem* item, bool animate);
  CGOToolboxItem* GetCurrentItem() const { return m_currentItem; }
  bool HasCurrentChanged() const { return m_currentChanged; }
  void ClearCurrentChanged() { m_currentChanged = false; }
  void ScrollToItem(CGOToolboxItem* item, bool animate);
  // Moves the offset by -distance in steps; returns how far it moved.
  float SmoothScroll(float distance, float step);
  void UpdatePreviews();

  // Drops the painted image (and, when asked, every module preview) and paints at once.
  void Redraw(bool discardPreviews);
  void Paint(Gdiplus::Graphics& g);
  void PaintItems(Gdiplus::Graphics& g);
  void PaintProgress(Gdiplus::Graphics& g);
  // The offsets of the repaints made since the counter was last cleared (animation frames).
  const std::vector<float>& GetRepaintOffsets() const { return m_repaints; }
  void ClearRepaintOffsets() { m_repaints.clear(); }

  // Loading progress (below 1 while the catalogue is being filled) and the scale of pictures.
  void SetProgress(float progress);
  float GetProgress() const { return m_progress; }
  void SetPictureScale(float scale) { m_pictureScale = scale; }
  float GetPictureScale() const { return m_pictureScale; }

  CGOToolboxListBadge& Badge() { return m_badge; }
  CGOToolboxListScrollBar& ScrollBar() { return m_scrollBar; }
  CGraphicsObj* GetHoverObject() const { return m_hoverObject; }
  CGOToolboxButton* GetHoverButton() const { return m_hoverButton; }
  CGOToolboxButton* GetPressedButton() const { return m_pressedButton; }
  // The item whose row lies under a client point, or null.
  CGOToolboxItem* ItemAt(CPoint p) const;
  // While an item is dragged out of the list: the items it carries.
  bool IsDragging() const { return m_dragging; }

  // IWindowHandler
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 protected:
  void ForgetHover();
  void RepaintNow();
  void OnMouseMove(CPoint p, UINT keys);
  void OnLButtonDown(CPoint p);
  void OnLButtonUp(CPoint p);
  // An item dragged out of the list and let go at p: dropped there when that is the schematic window.
  void DropItem(CGOToolboxItem* item, CPoint p);
  void SetHover(CGraphicsObj* object, CGOToolboxButton* button);

  CToolbox* m_owner;
  Window* m_hWnd = nullptr;
  COffscreenBuffer m_backBuffer;
  CGOToolboxListBadge m_badge;
  CGOToolboxListScrollBar m_scrollBar;
  float m_scrollFraction = 0.0f;
  float m_visibleFraction = 1.0f;
  std::vector<CGOToolboxItem*> m_items;
  float m_scrollOffset = 0.0f;
  float m_width = 0.0f;
  float m_height = 0.0f;
  float m_rowsPerPage = 0.0f;
  float m_pictureScale = 4.75f;
  float m_progress = 1.0f;
  CGraphicsObj* m_hoverObject = nullptr;
  CGOToolboxButton* m_hoverButton = nullptr;
  CGOToolboxItem* m_currentItem = nullptr;
  CGOToolboxButton* m_pressedButton = nullptr;
  bool m_currentChanged = false;
  std::vector<float> m_repaints;
  // Mouse gestures: the item pressed, where, and whether it is being dragged; the scroll bar drag.
  CGOToolboxItem* m_pressItem = nullptr;
  CPoint m_pressPoint;
  bool m_dragging = false;
  bool m_barDrag = false;
  float m_barGrab = 0.0f;
};
