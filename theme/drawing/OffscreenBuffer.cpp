/*
 * Keeps a rendered picture between paints, so that a repaint costs a copy instead of a new
 * rendering. The bitmap is the master, the graphics draws into it, and the cached bitmap is a
 * snapshot made on the first full DrawTo. A new size empties all three.
 */
#include "theme/drawing/OffscreenBuffer.h"

using namespace Gdiplus;

COffscreenBuffer::~COffscreenBuffer() { Release(); }

void COffscreenBuffer::SetSize(int width, int height) {
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  Release();
}

Graphics* COffscreenBuffer::GetGraphics() {
  if (m_width == 0 || m_height == 0) return m_graphics;
  // Whatever the buffer held is freed before it is replaced.
  Release();
  m_bitmap = new Bitmap(m_width, m_height, PixelFormat32bppPARGB);
  m_graphics = new Graphics(m_bitmap);
  return m_graphics;
}

Graphics* COffscreenBuffer::Reuse() {
  if (!m_bitmap) return GetGraphics();
  // The snapshot does not follow the bitmap; if kept, DrawTo would go on showing the old content.
  DropCachedBitmap();
  // A new graphics on the kept bitmap starts from the default state, as on a new bitmap.
  delete m_graphics;
  m_graphics = new Graphics(m_bitmap);
  m_graphics->Clear(Color(0, 0, 0, 0));
  return m_graphics;
}

bool COffscreenBuffer::DrawTo(Graphics* target, const Rect* clip) {
  if (m_width == 0 || m_height == 0) return true;
  if (!m_bitmap) {
    GetGraphics();
    return false;
  }
  if (clip) {
    Rect part;
    // A 100 by 80 buffer with a clip of 20 by 20 at (90, 70) copies only the 10 by 10 part at (90,
    // 70), unscaled and to the same place.
    if (Rect::Intersect(part, Rect(0, 0, m_width, m_height), *clip)) {
      const RectF r(static_cast<REAL>(part.X), static_cast<REAL>(part.Y), static_cast<REAL>(part.Width),
                    static_cast<REAL>(part.Height));
      target->DrawImage(m_bitmap, r, r.X, r.Y, r.Width, r.Height, UnitPixel);
    }
    return true;
  }
  if (!m_cachedBitmap) m_cachedBitmap = new CachedBitmap(m_bitmap, target);
  target->DrawCachedBitmap(m_cachedBitmap, 0, 0);
  return true;
}

void COffscreenBuffer::DropCachedBitmap() {
  delete m_cachedBitmap;
  m_cachedBitmap = nullptr;
}

void COffscreenBuffer::Release() {
  // The graphics refers to the bitmap, so it is deleted first.
  delete m_graphics;
  m_graphics = nullptr;
  delete m_bitmap;
  m_bitmap = nullptr;
  DropCachedBitmap();
}
