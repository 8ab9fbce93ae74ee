/*
 * Draws the caret into a surface by inverting pixels in place, working from a snapshot of the
 * shared caret state. It does nothing unless the caret is shown and owned by the given window.
 */
#include <algorithm>

#include "platform/gdiplus/classes/Image.h"
#include "platform/ui/window/Cursor.h"

void PaintCaretOver(const Window* window, Gdiplus::Bitmap& surface, const CRect& areaInSurface, CPoint windowOffset) {
  const CaretState caret = GetCaretState();
  if (!caret.exists || caret.hideCount != 0 || caret.owner != window || caret.width <= 0 || caret.height <= 0) return;
  CRect r(caret.x + windowOffset.x, caret.y + windowOffset.y, caret.x + windowOffset.x + caret.width,
          caret.y + windowOffset.y + caret.height);
  // Pixels outside the painted area may still hold the inverted caret, and inverting them again
  // would erase it. The second clip keeps the loop inside the surface.
  r.IntersectRect(r, areaInSurface);
  r.IntersectRect(r, CRect(0, 0, static_cast<int>(surface.GetWidth()), static_cast<int>(surface.GetHeight())));
  if (r.IsRectEmpty()) return;
  // A solid caret inverts the pixels under it, so it shows on any background.
  Gdiplus::BitmapData data;
  const Gdiplus::Rect area(r.left, r.top, r.Width(), r.Height());
  if (surface.LockBits(&area, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, surface.GetPixelFormat(), &data) !=
      Gdiplus::Ok) {
    return;
  }
  for (int y = 0; y < r.Height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    for (int x = 0; x < r.Width(); ++x) {
      // Premultiplied pixels: each colour channel becomes alpha minus itself.
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      // An opaque 0x20 becomes 0xDF; at alpha 0x80, 0x30 becomes 0x50. No channel may exceed its
      // alpha, or the subtraction would wrap.
      const uint32_t rch = a - ((p >> 16) & 0xFF), gch = a - ((p >> 8) & 0xFF), bch = a - (p & 0xFF);
      row[x] = (a << 24) | (rch << 16) | (gch << 8) | bch;
    }
  }
  surface.UnlockBits(&data);
}
