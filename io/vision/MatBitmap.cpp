#include "io/vision/MatBitmap.h"

#include <cstddef>
#include <cstring>

#include "platform/gdiplus/classes/Image.h"

CVisionImage MatFromBitmap(Gdiplus::Bitmap* bitmap) {
  if (!bitmap || !bitmap->IsValid()) return CVisionImage();
  const int width = static_cast<int>(bitmap->GetWidth());
  const int height = static_cast<int>(bitmap->GetHeight());
  if (width <= 0 || height <= 0) return CVisionImage();
  Gdiplus::Rect rect(0, 0, width, height);
  Gdiplus::BitmapData data{};
  const Gdiplus::PixelFormat native = bitmap->GetPixelFormat();
  if (native == Gdiplus::PixelFormat32bppARGB || native == Gdiplus::PixelFormat32bppRGB) {
    // 32-bit pixels are read as they are and lose their fourth byte here, which is quicker than
    // GDI+'s own conversion to 24 bits and gives the same blue, green and red.
    if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, native, &data) != Gdiplus::Ok) return CVisionImage();
    CVisionImage mat(height, width, 3);
    const auto* source = static_cast<const uint8_t*>(data.Scan0);
    for (int y = 0; y < height; ++y) {
      const uint8_t* from = source + static_cast<ptrdiff_t>(y) * data.Stride;
      uint8_t* to = mat.Row(y);
      for (int x = 0; x < width; ++x) std::memcpy(to + 3 * x, from + 4 * x, 3);
    }
    bitmap->UnlockBits(&data);
    return mat;
  }
  if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &data) != Gdiplus::Ok) {
    return CVisionImage();
  }
  CVisionImage mat(height, width, 3);
  const auto* source = static_cast<const uint8_t*>(data.Scan0);
  // Rows are taken at the locked data's stride, which pads them to 4 bytes.
  for (int y = 0; y < height; ++y) {
    std::memcpy(mat.Row(y), source + static_cast<ptrdiff_t>(y) * data.Stride, static_cast<size_t>(width) * 3);
  }
  bitmap->UnlockBits(&data);
  return mat;
}

namespace {

Gdiplus::PixelFormat FormatFor(int channels) {
  switch (channels) {
    case 1: return Gdiplus::PixelFormat8bppIndexed;
    case 2: return Gdiplus::PixelFormat16bppRGB565;
    case 3: return Gdiplus::PixelFormat24bppRGB;
    default: return Gdiplus::PixelFormat32bppRGB;
  }
}

}  // namespace

CMatBitmap::~CMatBitmap() { Reset(); }

void CMatBitmap::SetGreyPalette() {
  if (!m_bitmap || m_bitmap->GetPixelFormat() != Gdiplus::PixelFormat8bppIndexed) return;
  std::vector<uint8_t> storage(offsetof(Gdiplus::ColorPalette, Entries) + 256 * sizeof(Gdiplus::ARGB));
  auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(storage.data());
  palette->Flags = Gdiplus::PaletteFlagsGrayScale;
  palette->Count = 256;
  for (uint32_t i = 0; i < 256; ++i) palette->Entries[i] = 0xFF000000u | i << 16 | i << 8 | i;
  m_bitmap->SetPalette(palette);
}

void CMatBitmap::Reset() {
  m_bitmap.reset();
  m_copy.clear();
  m_converted.Release();
  m_shared = false;
}

void CMatBitmap::Rebuild(const CVisionImage& mat) {
  Reset();
  if (mat.Empty()) return;
  const int width = mat.Cols(), height = mat.Rows();
  const size_t row = static_cast<size_t>(width) * static_cast<size_t>(mat.Channels());
  const Gdiplus::PixelFormat format = FormatFor(mat.Channels());
  // libgdiplus takes rows padded to 4 bytes only, and keeps 24-bit pixels in 4 bytes each, so it
  // cannot show a 3-channel matrix's own memory.
  if (mat.Step() == row && row % 4 == 0 && mat.Channels() != 3) {
    auto shared = std::make_unique<Gdiplus::Bitmap>(width, height, static_cast<int>(row), format,
                                                    mat.Data());
    if (shared->IsValid()) {
      m_bitmap = std::move(shared);
      m_shared = true;
      return;
    }
  }
  if (mat.Channels() == 3) {
    // A converted copy: 32-bit pixels (blue, green, red, unused) that GDI+ shows as they are.
    m_converted.Create(height, width, 4);
    for (int y = 0; y < height; ++y) {
      const uint8_t* from = mat.Row(y);
      uint8_t* to = m_converted.Row(y);
      for (int x = 0; x < width; ++x) {
        std::memcpy(to + 4 * x, from + 3 * x, 3);
        to[4 * x + 3] = 0xFF;
      }
    }
    auto copied = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, Gdiplus::PixelFormat32bppRGB,
                                                    m_converted.Data());
    if (copied->IsValid()) m_bitmap = std::move(copied);
    return;
  }
  // Other formats: the rows go into a padded copy that the bitmap shows.
  const size_t stride = (row + 3) & ~size_t{3};
  m_copy.assign(stride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) std::memcpy(m_copy.data() + stride * static_cast<size_t>(y), mat.Row(y), row);
  auto copied = std::make_unique<Gdiplus::Bitmap>(width, height, static_cast<int>(stride), format, m_copy.data());
  if (copied->IsValid()) {
    m_bitmap = std::move(copied);
  } else {
    m_copy.clear();
  }
}
