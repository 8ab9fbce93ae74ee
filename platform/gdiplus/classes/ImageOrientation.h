#pragma once
// Reading an image's EXIF orientation and turning images (rotate and flip).
#include <cstdint>

#include "platform/gdiplus/classes/Image.h"

namespace Gdiplus {

enum RotateFlipType : int {
  RotateNoneFlipNone = 0,
  Rotate90FlipNone = 1,
  Rotate180FlipNone = 2,
  Rotate270FlipNone = 3,
  RotateNoneFlipX = 4,
  Rotate90FlipX = 5,
  Rotate180FlipX = 6,
  Rotate270FlipX = 7,
};

constexpr uint32_t PropertyTagOrientation = 0x0112;

// The first value of a SHORT or LONG property of the image (false when it has none).
bool GetImagePropertyValue(const Image& image, uint32_t tag, uint32_t* value);
// Turns the image in place.
Status RotateFlipImage(Image& image, RotateFlipType type);

}  // namespace Gdiplus
