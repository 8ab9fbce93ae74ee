/*
 * Reads single numeric properties from an image's metadata and rotates or flips the image through
 * the native handle.
 */
#include "platform/gdiplus/classes/ImageOrientation.h"

#include <cstring>
#include <vector>

namespace Gdiplus {

// Filled in by the library, so field order and widths must match its own record.
struct PropertyItem {
  uint32_t id;
  uint32_t length;
  uint16_t type;
  void* value;
};

extern "C" {
Status GdipGetPropertyItemSize(GpImage* image, uint32_t propId, UINT* size);
Status GdipGetPropertyItem(GpImage* image, uint32_t propId, UINT size, PropertyItem* buffer);
Status GdipImageRotateFlip(GpImage* image, RotateFlipType type);
}

namespace {
// The TIFF type codes for 16-bit and 32-bit unsigned values.
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
}  // namespace

bool GetImagePropertyValue(const Image& image, uint32_t tag, uint32_t* value) {
  if (!image.IsValid() || !value) return false;
  UINT size = 0;
  // An image without the property answers a failure status; that is not an error here.
  if (GdipGetPropertyItemSize(image.Native(), tag, &size) != Ok || size < sizeof(PropertyItem)) return false;
  // The size covers the record and its data, so it can exceed sizeof(PropertyItem).
  std::vector<uint8_t> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  if (GdipGetPropertyItem(image.Native(), tag, size, item) != Ok || item->id != tag || !item->value) return false;
  if (item->type == kTypeShort && item->length >= 2) {
    uint16_t v;
    // Copied bytewise because the value may not be aligned; the length check before it guarantees
    // the two bytes are there.
    std::memcpy(&v, item->value, 2);
    *value = v;
    return true;
  }
  if (item->type == kTypeLong && item->length >= 4) {
    uint32_t v;
    std::memcpy(&v, item->value, 4);
    *value = v;
    return true;
  }
  return false;
}

Status RotateFlipImage(Image& image, RotateFlipType type) {
  if (!image.IsValid()) return InvalidParameter;
  return CheckStatus(GdipImageRotateFlip(image.Native(), type), "GdipImageRotateFlip");
}

}  // namespace Gdiplus
