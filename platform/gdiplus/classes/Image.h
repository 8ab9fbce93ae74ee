#pragma once
// GDI+ images and bitmaps: pixel formats, lock bits, pixels, loading PNG/JPEG/BMP/GIF from files or
// memory, and saving through the encoders (PNG for snapshots and stored bitmaps).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/base/Color.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class Graphics;

struct ImageEncoder {
  CLSID clsid;
  GUID formatId;
  std::string mimeType;
  std::string codecName;
};

// The image encoders GDI+ offers, in its order.
std::vector<ImageEncoder> GetImageEncoderList();
// Index of the encoder whose MIME type equals the text exactly (case-sensitive), or -1.
int FindImageEncoder(const std::string& mimeType, CLSID* clsid);

class Image : public GdiplusBase {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Loads any supported image from a file (UTF-8 path) or from bytes in memory.
  static std::unique_ptr<Image> FromFile(const std::string& path);
  static std::unique_ptr<Image> FromMemory(const void* data, size_t size);

  Image* Clone() const;
  UINT GetWidth() const;
  UINT GetHeight() const;
  PixelFormat GetPixelFormat() const;
  ImageType GetType() const;
  Status GetRawFormat(GUID* format) const;
  REAL GetHorizontalResolution() const;
  REAL GetVerticalResolution() const;

  // Sets the palette of an indexed image.
  Status SetPalette(const ColorPalette* palette);
  Status Save(const std::string& path, const CLSID* encoder) const;
  Status Save(const WCHAR* path, const CLSID* encoder) const;
  // Encodes into memory; empty on failure.
  std::vector<uint8_t> SaveToMemory(const CLSID* encoder) const;
  std::vector<uint8_t> SaveToPngMemory() const;
  Status SavePng(const std::string& path) const;

  bool IsValid() const { return m_native != nullptr; }
  GpImage* Native() const { return m_native; }

 protected:
  Image() = default;
  explicit Image(GpImage* native) : m_native(native) {}
  GpImage* m_native = nullptr;
};

class Bitmap : public Image {
 public:
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  // Wraps caller-owned pixels (kept by the caller for the bitmap's life).
  Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
  explicit Bitmap(const std::string& path);
  explicit Bitmap(const WCHAR* path);
  // Releases the native bitmap before the pixel memory it may still write to goes.
  ~Bitmap() override;

  static std::unique_ptr<Bitmap> FromFile(const std::string& path);
  static std::unique_ptr<Bitmap> FromMemory(const void* data, size_t size);
  Bitmap* Clone(const RectF& rect, PixelFormat format) const;
  Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const;

  Status GetPixel(INT x, INT y, Color* color) const;
  Color GetPixel(INT x, INT y) const;
  Status SetPixel(INT x, INT y, const Color& color);
  // With ImageLockModeUserInputBuf, data's Scan0 holds the whole bitmap at Stride = width times
  // the pixel size and Height = the bitmap's height; data then describes the area inside it.
  Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  Status SetResolution(REAL xdpi, REAL ydpi);

 private:
  explicit Bitmap(GpBitmap* native) : Image(native) {}
  // Pixels of bitmaps made at a size: zeroed (transparent) memory owned here, because libgdiplus
  // leaves the pixels of such bitmaps unallocated until first drawn into.
  std::vector<uint8_t> m_pixels;
  // libgdiplus misplaces the pixels of a partly locked area, so every lock takes the whole bitmap
  // and hands out the area inside it; this is the whole lock, kept for the unlock. libgdiplus
  // writes more than the public lock record into it, hence the room behind the record.
  struct WholeLock {
    BitmapData data;
    unsigned char room[256];
  };
  std::unique_ptr<WholeLock> m_wholeLock = std::make_unique<WholeLock>();
  bool m_locked = false;
};

// A bitmap prepared for fast repeated drawing onto one graphics. libgdiplus has no native form of
// it, so it keeps a premultiplied copy of the source that draws without conversion.
class CachedBitmap : public GdiplusBase {
 public:
  CachedBitmap(const Bitmap* bitmap, const Graphics* graphics);
  Bitmap* GetBitmap() const { return m_copy.get(); }

 private:
  std::unique_ptr<Bitmap> m_copy;
};

}  // namespace Gdiplus
