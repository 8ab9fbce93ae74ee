#pragma once
// The picture that follows the pointer while the user moves a selection: made from a bitmap laid
// on a background of 0xFFC8C8C8, whose pixels of exactly that colour (RGB 200, 200, 200) become
// transparent, and shown in a borderless pop-up with the grab point (the hot spot) under the
// pointer. The window the drag is shown in gives the coordinates of the moves.
#include <memory>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/window/Window.h"

class CDragImage : public IWindowHandler {
 public:
  // The background colour laid under the bitmap, which the picture leaves out.
  static constexpr Gdiplus::ARGB kMaskColour = 0xFFC8C8C8;

  explicit CDragImage(Gdiplus::Bitmap* bitmap);  // not owned
  ~CDragImage() override;
  CDragImage(const CDragImage&) = delete;
  CDragImage& operator=(const CDragImage&) = delete;

  // Ends a drag in progress and makes the picture from another bitmap.
  void SetImage(Gdiplus::Bitmap* bitmap);
  // Shows the picture in the window's coordinates with the hot spot at the point (client pixels).
  void BeginDrag(Window* window, CPoint hotSpot, CPoint point);
  // Moves the picture to a point of the window; nothing before BeginDrag.
  void DragMove(CPoint point);
  // Shows or hides the picture while the drag goes on; nothing before BeginDrag.
  void Show(bool show);
  void EndDrag();

  bool IsDragging() const { return m_dragging; }
  bool IsShown() const { return GetPopup() && m_popup->IsShown(); }
  Gdiplus::Bitmap* GetPicture() const { return m_picture.get(); }
  Window* GetPopup() const { return Window::IsWindow(m_popup) ? m_popup : nullptr; }
  CPoint GetHotSpot() const { return m_hotSpot; }

  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  CRect PopupRect(CPoint point) const;

  Gdiplus::Bitmap* m_bitmap = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> m_picture;
  std::vector<CRect> m_shape;  // the picture's opaque runs, row by row: what the pop-up shows
  Window* m_window = nullptr;
  Window* m_popup = nullptr;
  int m_width = 0, m_height = 0;
  CPoint m_hotSpot;
  bool m_dragging = false;
};
