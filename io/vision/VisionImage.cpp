/*
 * Builds images that either own zeroed pixels through shared storage or only point at foreign
 * ones. A shape outside the accepted ranges gives an empty image, not an error.
 */
#include "io/vision/VisionImage.h"

#include <cstring>

CVisionImage CVisionImage::View(int rows, int cols, int channels, void* data, size_t step) {
  CVisionImage image;
  if (!data || rows <= 0 || cols <= 0 || channels < 1 || channels > 4) return image;
  image.m_rows = rows;
  image.m_cols = cols;
  image.m_channels = channels;
  image.m_step = step;
  image.m_data = static_cast<uint8_t*>(data);
  return image;
}

void CVisionImage::Create(int rows, int cols, int channels) {
  if (rows <= 0 || cols <= 0 || channels < 1 || channels > 4) {
    Release();
    return;
  }
  // Reuse keeps the old pixel values; a view has no storage, so it gets new memory here.
  if (m_storage && m_rows == rows && m_cols == cols && m_channels == channels) return;
  m_storage = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(rows) * cols * channels, 0);
  m_rows = rows;
  m_cols = cols;
  m_channels = channels;
  m_step = static_cast<size_t>(cols) * channels;
  m_data = m_storage->data();
}

CVisionImage CVisionImage::Clone() const {
  CVisionImage copy;
  if (Empty()) return copy;
  copy.Create(m_rows, m_cols, m_channels);
  // Row by row, since a view's step may exceed its pixels.
  for (int y = 0; y < m_rows; ++y) std::memcpy(copy.Row(y), Row(y), copy.m_step);
  return copy;
}

