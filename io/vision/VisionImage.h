#pragma once
// The images that vision components pass along their links: 8-bit pixels with 1 to 4 channels
// (blue, green, red, alpha) in rows `step` bytes apart. A copy of an image shares its pixels (as
// the components hand frames on without copying); Clone makes pixels of its own. An image either
// owns its pixels (Create) or views pixels that another owner keeps alive (View).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/vision/VisionShimApi.h"

class CVisionImage {
 public:
  CVisionImage() = default;
  // New pixels, all bytes zero.
  CVisionImage(int rows, int cols, int channels) { Create(rows, cols, channels); }
  // A view of pixels kept by someone else (no copy).
  static CVisionImage View(int rows, int cols, int channels, void* data, size_t step);

  // New pixels of that shape (all zero) unless the image already has that shape and owns them.
  void Create(int rows, int cols, int channels);
  void Release() { *this = CVisionImage(); }
  CVisionImage Clone() const;

  bool Empty() const { return !m_data || m_rows <= 0 || m_cols <= 0; }
  int Rows() const { return m_rows; }
  int Cols() const { return m_cols; }
  int Channels() const { return m_channels; }
  size_t Step() const { return m_step; }
  bool SameShape(const CVisionImage& other) const { return m_rows == other.m_rows && m_cols == other.m_cols; }
  uint8_t* Row(int y) const { return m_data + static_cast<size_t>(y) * m_step; }
  uint8_t* Data() const { return m_data; }
  // The shim's form of the image (it stays this image's).
  TwImage Plain() const { return TwImage{m_rows, m_cols, m_channels, m_step, m_data}; }

 private:
  int m_rows = 0, m_cols = 0, m_channels = 0;
  size_t m_step = 0;
  uint8_t* m_data = nullptr;
  std::shared_ptr<std::vector<uint8_t>> m_storage;
};
