#include "platform/gdiplus/base/ImageHeader.h"

#include <cstring>

namespace imageheader {
namespace {

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le32(const uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }

bool IsGif(const uint8_t* d, size_t n) {
  return n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0);
}

bool PngSize(const uint8_t* d, size_t n, int64_t* w, int64_t* h) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 24 || std::memcmp(d, kSignature, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  *w = Be32(d + 16);
  *h = Be32(d + 20);
  return true;
}

bool IsBmp(const uint8_t* d, size_t n) { return n >= 26 && d[0] == 'B' && d[1] == 'M'; }

bool BmpSize(const uint8_t* d, size_t n, int64_t* w, int64_t* h) {
  if (!IsBmp(d, n)) return false;
  if (Le32(d + 14) == 12) {  // the old core header: 16-bit sizes
    *w = Le16(d + 18);
    *h = Le16(d + 20);
    return true;
  }
  const int32_t width = static_cast<int32_t>(Le32(d + 18));
  const int32_t height = static_cast<int32_t>(Le32(d + 22));
  *w = width < 0 ? -static_cast<int64_t>(width) : width;
  *h = height < 0 ? -static_cast<int64_t>(height) : height;  // negative: rows top down
  return true;
}

bool GifSize(const uint8_t* d, size_t n, int64_t* w, int64_t* h) {
  if (n < 10 || !IsGif(d, n)) return false;
  *w = Le16(d + 6);
  *h = Le16(d + 8);
  return true;
}

bool JpegSize(const uint8_t* d, size_t n, int64_t* w, int64_t* h) {
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    const uint8_t marker = d[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    const size_t length = Be16(d + i + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > n) return false;
      *h = Be16(d + i + 5);
      *w = Be16(d + i + 7);
      return true;
    }
    if (length < 2) return false;
    i += 2 + length;
  }
  return false;
}

bool TiffSize(const uint8_t* d, size_t n, int64_t* w, int64_t* h) {
  if (n < 8) return false;
  bool little;
  if (d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0)
    little = true;
  else if (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)
    little = false;
  else
    return false;
  auto u16 = [&](size_t at) { return little ? Le16(d + at) : Be16(d + at); };
  auto u32 = [&](size_t at) { return little ? Le32(d + at) : Be32(d + at); };
  const size_t ifd = u32(4);
  if (ifd > n || n - ifd < 2) return false;
  const size_t count = u16(ifd);
  bool haveW = false, haveH = false;
  for (size_t k = 0; k < count; ++k) {
    const size_t e = ifd + 2 + 12 * k;
    if (e + 12 > n) break;
    const uint32_t tag = u16(e);
    const uint32_t type = u16(e + 2);
    if (tag != 256 && tag != 257) continue;
    const int64_t value = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : -1;
    if (value < 0) continue;
    if (tag == 256) *w = value, haveW = true;
    else *h = value, haveH = true;
  }
  return haveW && haveH;
}

// A BMP whose header names more palette entries than the file holds is corrupt; the decoder
// would allocate the palette before it found out (four bytes per entry, from a 32-bit count).
bool BmpPaletteFits(const uint8_t* d, size_t n, uint64_t fileSize) {
  if (n < 50 || d[0] != 'B' || d[1] != 'M') return true;
  const uint64_t headerSize = Le32(d + 14);
  if (headerSize < 40) return true;  // the old core header has no count
  const uint64_t colours = Le32(d + 46);
  return 14 + headerSize + 4 * colours <= fileSize;
}

// Every image of a GIF has its own size, which may exceed the screen size in the header; the
// decoder allocates a frame of each. False when one of them is above the limit.
bool GifFramesAllowed(const uint8_t* d, size_t n) {
  if (n < 13 || !IsGif(d, n)) return true;
  auto skipSubBlocks = [&](size_t i) {
    while (i < n && d[i] != 0) i += 1 + d[i];
    return i + 1;
  };
  size_t i = 13;
  if (d[10] & 0x80) i += 3u << ((d[10] & 7) + 1);  // global colour table
  while (i < n) {
    if (d[i] == 0x21) {  // extension: label, then sub-blocks
      i = skipSubBlocks(i + 2);
    } else if (d[i] == 0x2C) {  // image descriptor
      if (i + 10 > n) return true;
      if (!BitmapSizeAllowed(Le16(d + i + 5), Le16(d + i + 7)) && Le16(d + i + 5) && Le16(d + i + 7)) return false;
      const uint8_t flags = d[i + 9];
      i += 10;
      if (flags & 0x80) i += 3u << ((flags & 7) + 1);  // local colour table
      i = skipSubBlocks(i + 1);  // after the code size byte
    } else {
      return true;  // the trailer, or bytes the decoder will refuse
    }
  }
  return true;
}

}  // namespace
}  // namespace imageheader

bool BitmapSizeAllowed(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return false;
  if (width > static_cast<int64_t>(kMaxBitmapBytes) || height > static_cast<int64_t>(kMaxBitmapBytes)) return false;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= kMaxBitmapBytes;
}

bool ReadImageHeaderSize(const uint8_t* data, size_t size, int64_t* width, int64_t* height) {
  if (!data) return false;
  using namespace imageheader;
  return PngSize(data, size, width, height) || BmpSize(data, size, width, height) ||
         GifSize(data, size, width, height) || JpegSize(data, size, width, height) ||
         TiffSize(data, size, width, height);
}

bool ReadTrustedImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  using namespace imageheader;
  if (!data) return false;
  int64_t w = 0, h = 0;
  bool read = PngSize(data, size, &w, &h) || GifSize(data, size, &w, &h) || JpegSize(data, size, &w, &h);
  // A BMP's width is never negative; its height's sign only orders the rows.
  if (!read && BmpSize(data, size, &w, &h)) read = Le32(data + 14) == 12 || static_cast<int32_t>(Le32(data + 18)) > 0;
  if (!read || !BitmapSizeAllowed(w, h)) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

bool ImageHeaderAllowsDecoding(const uint8_t* d, size_t n, uint64_t fileSize) {
  int64_t w = 0, h = 0;
  const bool sizeAllowed = !ReadImageHeaderSize(d, n, &w, &h) || BitmapSizeAllowed(w, h);
  using namespace imageheader;
  return sizeAllowed && BmpPaletteFits(d, n, fileSize) && GifFramesAllowed(d, n);
}

