#pragma once
// CToolboxList: the toolbox's item list, a child window that shows the filtered and sorted items
// as one column of rows, scrolls them, tracks a current item and paints through a back buffer. It
// owns none of the items.
#include <vector>

#include "platform/ui/Window.h"
#include "theme/OffscreenBuffer.h"

class CGOToolboxItem;
class CToolbox;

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

  void SetCurrentItem(CGOToolboxItem* item, bool animate);
  CGOToolboxItem* GetCurrentItem() const { return m_currentItem; }
  void ScrollToItem(CGOToolboxItem* item, bool animate);
  float SmoothScroll(float distance, float step);
  void UpdatePreviews();

  // Drops the painted image (and, when asked, every module preview) and paints at once.
  void Redraw(bool discardPreviews);

  // Loading progress (below 1 while the catalogue is being filled) and the scale of pictures.
  void SetProgress(float progress);
  float GetProgress() const { return m_progress; }
  void SetPictureScale(float scale) { m_pictureScale = scale; }
  float GetPictureScale() const { return m_pictureScale; }

  // IWindowHandler
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 protected:
  CToolbox* m_owner;
  Window* m_hWnd = nullptr;
  COffscreenBuffer m_backBuffer;
  std::vector<CGOToolboxItem*> m_items;
  float m_scrollOffset = 0.0f;
  float m_progress = 1.0f;
  float m_pictureScale = 4.75f;
  CGOToolboxItem* m_currentItem = nullptr;
  bool m_currentChanged = false;
};
