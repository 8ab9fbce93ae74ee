#pragma once
// Icon files (.ico): the directory of entries and one entry decoded to 32-bit ARGB pixels.
// PNG-compressed entries go through the bitmap loader; device-independent bitmap entries (1, 4, 8,
// 24 and 32 bits a pixel) are decoded here, their transparency from the AND mask (or from the
// alpha bytes of a 32-bit entry that has any). Every count, offset and size is checked against the
// bytes present; what does not fit is refused.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/classes/Image.h"

struct IconFileEntry {
  int width = 0;     // from the directory (0 there means 256)
  int height = 0;
  int bitCount = 0;  // the directory's bit count; 32 for PNG entries
  uint32_t offset = 0;
  uint32_t size = 0;
  bool png = false;
};

// Pixels of a decoded entry, rows top-down, each 0xAARRGGBB.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// The entries of an icon file; false when the bytes are no icon file or an entry lies outside them.
bool ReadIconDirectory(const uint8_t* data, size_t size, std::vector<IconFileEntry>* entries);
// The entries in the order they are tried: 32-bit ones first, larger before smaller, more bits
// before fewer.
std::vector<size_t> IconEntryPreference(const std::vector<IconFileEntry>& entries);
// Decodes one entry; false when it cannot be decoded.
bool DecodeIconEntry(const uint8_t* data, size_t size, const IconFileEntry& entry, IconPixels* pixels);
// The preferred entry that decodes; false when none does.
bool DecodeIconFile(const uint8_t* data, size_t size, IconPixels* pixels);

// The decoded icon as a 32-bit ARGB bitmap; null when the bytes or the file hold no readable icon.
std::unique_ptr<Gdiplus::Bitmap> LoadIconBitmap(const uint8_t* data, size_t size);
std::unique_ptr<Gdiplus::Bitmap> LoadIconFile(const std::string& path);
