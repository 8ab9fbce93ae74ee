#pragma once
// The back buffer of a window or panel: content rendered into a premultiplied 32-bit bitmap, shown
// whole through a cached bitmap or in parts clipped to the area that needs repainting. Empty (no
// bitmap), rendered (bitmap and graphics) or cached (also a cached bitmap).
#include "platform/gdiplus/classes/Graphics.h"

class COffscreenBuffer {
 public:
  COffscreenBuffer() = default;
  ~COffscreenBuffer();
  COffscreenBuffer(const COffscreenBuffer&) = delete;
  COffscreenBuffer& operator=(const COffscreenBuffer&) = delete;

  // A new size drops the content, so that the next use builds it at that size.
  void SetSize(int width, int height);
  // The graphics to render into: made with a new bitmap when sized (what it replaces is freed);
  // with a zero size the stored graphics, if any, and nothing is made.
  Gdiplus::Graphics* GetGraphics();
  // The graphics to render the content again: a new graphics on the bitmap it has, cleared to
  // transparent (the result equals a render into a new bitmap, without allocating one), else as
  // GetGraphics.
  Gdiplus::Graphics* Reuse();
  // Shows the content: true when done (or nothing to do); false when the buffer had no content and
  // was made ready, so that the caller renders into GetGraphics() and calls again.
  bool DrawTo(Gdiplus::Graphics* target, const Gdiplus::Rect* clip = nullptr);
  // After the content changed: the next full DrawTo makes a new cached bitmap.
  void DropCachedBitmap();
  void Release();

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  bool HasBitmap() const { return m_bitmap != nullptr; }
  bool HasCachedBitmap() const { return m_cachedBitmap != nullptr; }

 private:
  Gdiplus::Bitmap* m_bitmap = nullptr;
  Gdiplus::CachedBitmap* m_cachedBitmap = nullptr;
  Gdiplus::Graphics* m_graphics = nullptr;
  int m_width = 0;
  int m_height = 0;
};
