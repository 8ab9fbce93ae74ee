#pragma once
// Conversions between GDI+ bitmaps and vision images (our own pixel loops: no OpenCV needed).
#include <cstdint>
#include <memory>
#include <vector>

#include "io/vision/VisionImage.h"
#include "platform/gdiplus/classes/Image.h"

namespace Gdiplus {
class Bitmap;
}

// A new 3-channel (blue, green, red) image of the bitmap's pixels; empty when the bitmap cannot be
// read.
CVisionImage MatFromBitmap(Gdiplus::Bitmap* bitmap);

// A bitmap showing an image of 1 to 4 channels: 8bppIndexed, 16bppRGB565 or 32bppRGB, a view of
// the image's memory where GDI+ can show it, else a copy made when it is built. Three channels
// come as a 32bppRGB copy: GDI+ keeps 24-bit pixels in 4 bytes and cannot show them in place.
class CMatBitmap {
 public:
  CMatBitmap() = default;
  ~CMatBitmap();
  CMatBitmap(const CMatBitmap&) = delete;
  CMatBitmap& operator=(const CMatBitmap&) = delete;

  // Builds the bitmap anew over the matrix (none for an empty image).
  // The bitmap may share the image's memory: rebuild it whenever the image changes.
  void Rebuild(const CVisionImage& mat);
  void Reset();
  Gdiplus::Bitmap* Get() const { return m_bitmap.get(); }
  // Gives an 8-bit indexed bitmap the grey-scale palette (entry i is grey level i).
  void SetGreyPalette();
  // True when the bitmap shows the image's own memory.
  bool SharesMemory() const { return m_shared; }

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
  std::vector<uint8_t> m_copy;
  CVisionImage m_converted;
  bool m_shared = false;
};
