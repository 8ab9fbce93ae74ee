#include "io/vision/MatBitmap.h"

#include <cstddef>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "platform/gdiplus/Image.h"

cv::Mat MatFromBitmap(Gdiplus::Bitmap* bitmap) {
  if (!bitmap || !bitmap->IsValid()) return cv::Mat();
  const int width = static_cast<int>(bitmap->GetWidth());
  const int height = static_cast<int>(bitmap->GetHeight());
  if (width <= 0 || height <= 0) return cv::Mat();
  Gdiplus::Rect rect(0, 0, width, height);
  Gdiplus::BitmapData data{};
  const Gdiplus::PixelFormat native = bitmap->GetPixelFormat();
  if (native == Gdiplus::PixelFormat32bppARGB || native == Gdiplus::PixelFormat32bppRGB) {
    // 32-bit pixels are read as they are and lose their fourth byte here, which is quicker than
    // GDI+'s own conversion to 24 bits and gives the same blue, green and red.
    if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, native, &data) != Gdiplus::Ok) return cv::Mat();
    cv::Mat mat;
    cv::cvtColor(cv::Mat(height, width, CV_8UC4, data.Scan0, static_cast<size_t>(data.Stride)), mat,
                 cv::COLOR_BGRA2BGR);
    bitmap->UnlockBits(&data);
    return mat;
  }
  if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &data) != Gdiplus::Ok) {
    return cv::Mat();
  }
  cv::Mat mat(height, width, CV_8UC3);
  const auto* source = static_cast<const uint8_t*>(data.Scan0);
  // Rows are taken at the locked data's stride, which pads them to 4 bytes.
  for (int y = 0; y < height; ++y) {
    std::memcpy(mat.ptr(y), source + static_cast<ptrdiff_t>(y) * data.Stride, static_cast<size_t>(width) * 3);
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
  m_converted.release();
  m_shared = false;
}

void CMatBitmap::Rebuild(const cv::Mat& mat) {
  Reset();
  if (mat.empty() || mat.depth() != CV_8U || mat.channels() < 1 || mat.channels() > 4 || mat.dims != 2) return;
  const int width = mat.cols, height = mat.rows;
  const size_t row = static_cast<size_t>(width) * static_cast<size_t>(mat.channels());
  const Gdiplus::PixelFormat format = FormatFor(mat.channels());
  // libgdiplus takes rows padded to 4 bytes only, and keeps 24-bit pixels in 4 bytes each, so it
  // cannot show a 3-channel matrix's own memory.
  if (mat.isContinuous() && row % 4 == 0 && mat.channels() != 3) {
    auto shared = std::make_unique<Gdiplus::Bitmap>(width, height, static_cast<int>(row), format,
                                                    const_cast<uint8_t*>(mat.ptr()));
    if (shared->IsValid()) {
      m_bitmap = std::move(shared);
      m_shared = true;
      return;
    }
  }
  if (mat.channels() == 3) {
    // A converted copy: 32-bit pixels (blue, green, red, unused) that GDI+ shows as they are.
    cv::cvtColor(mat, m_converted, cv::COLOR_BGR2BGRA);
    auto copied = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, Gdiplus::PixelFormat32bppRGB,
                                                    m_converted.ptr());
    if (copied->IsValid()) m_bitmap = std::move(copied);
    return;
  }
  // Other formats: the rows go into a padded copy that the bitmap shows.
  const size_t stride = (row + 3) & ~size_t{3};
  m_copy.assign(stride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) std::memcpy(m_copy.data() + stride * static_cast<size_t>(y), mat.ptr(y), row);
  auto copied = std::make_unique<Gdiplus::Bitmap>(width, height, static_cast<int>(stride), format, m_copy.data());
  if (copied->IsValid()) {
    m_bitmap = std::move(copied);
  } else {
    m_copy.clear();
  }
}
