/*
 * Reads icon files in two stages, first the directory and then the picture data it points to.
 * LoadIconFile brings a file into memory and LoadIconBitmap turns such bytes into a bitmap through
 * DecodeIconFile. That function ranks the directory entries and tries them in turn until one
 * decodes, so a damaged picture does not spoil the others. The signature of the data itself
 * selects the PNG or the bitmap decoder, and both fill the same top-down ARGB buffer. The byte
 * readers check no bounds, so their callers must test sizes first.
 */
#include "platform/gdiplus/classes/IconFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <tuple>

namespace {

// Pictures beyond this edge are refused (the format's own limit is 256; PNG entries may be larger).
constexpr int kMaxEdge = 4096;
// Icon files beyond this size are not read.
constexpr std::streamoff kMaxFileSize = 16 << 20;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Little-endian, as icon and bitmap headers store their numbers: bytes 01 00 read as 1.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would not fit after moving up 24 bits.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// PNG stores its numbers with the high byte first: 00 00 01 00 is 256.
uint32_t U32BigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

bool IsPng(const uint8_t* p, size_t size) { return size >= 8 && std::memcmp(p, kPngSignature, 8) == 0; }

// The picture size a PNG's header states; false when the header is not there.
bool PngSize(const uint8_t* p, size_t size, uint32_t* width, uint32_t* height) {
  // 24 bytes reach to the end of the height: the signature takes 8, the chunk length 4, the chunk
  // type 4 (at 12), then width at 16 and height at 20.
  if (size < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  *width = U32BigEndian(p + 16);
  *height = U32BigEndian(p + 20);
  return true;
}

bool DecodePng(const uint8_t* p, size_t size, IconPixels* out) {
  uint32_t w = 0, h = 0;
  // The stated size is checked before anything is allocated for it.
  if (!PngSize(p, size, &w, &h) || w == 0 || h == 0 || w > kMaxEdge || h > kMaxEdge) return false;
  std::unique_ptr<Gdiplus::Bitmap> bitmap = Gdiplus::Bitmap::FromMemory(p, size);
  // The decoded bitmap must have the size the header stated, since w and h drive both the buffer
  // size and the pixel loop.
  if (!bitmap || !bitmap->IsValid() || bitmap->GetWidth() != w || bitmap->GetHeight() != h) return false;
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  out->argb.resize(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      out->argb[static_cast<size_t>(y) * w + x] = bitmap->GetPixel(static_cast<int>(x), static_cast<int>(y)).GetValue();
  return true;
}

// A device-independent bitmap entry: header, palette (up to 8 bits a pixel), the colour rows
// bottom-up, then the AND mask rows (1 bit a pixel, set = transparent), each row padded to 4 bytes.
// The header states twice the icon's height (colour rows plus mask rows).
bool DecodeDib(const uint8_t* p, size_t size, IconPixels* out) {
  if (size < 40) return false;
  const uint32_t headerSize = U32(p);
  const int32_t width = static_cast<int32_t>(U32(p + 4));
  const int32_t doubleHeight = static_cast<int32_t>(U32(p + 8));
  const uint16_t bits = U16(p + 14);
  const uint32_t compression = U32(p + 16);
  const uint32_t colorsUsed = U32(p + 32);
  // Headers longer than 40 bytes are accepted, and the palette is then looked for after the stated
  // length. Compressed pixel data is refused.
  if (headerSize < 40 || headerSize > size || compression != 0) return false;
  // A negative height, which marks top-down rows in a bitmap, fails the doubleHeight < 2 test. The
  // edge limit also keeps the size sums below small.
  if (width < 1 || width > kMaxEdge || doubleHeight < 2 || doubleHeight / 2 > kMaxEdge) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int height = doubleHeight / 2;
  // A count of 0 stands for the full palette, so 16 colours at 4 bits. Above 8 bits the pixels
  // hold colours directly, and no palette is skipped even if the header states one.
  const uint64_t paletteCount = bits <= 8 ? (colorsUsed != 0 ? colorsUsed : (1u << bits)) : 0;
  if (bits <= 8 && paletteCount > (1u << bits)) return false;
  // Rounds each row up to whole 32-bit units. A 16x16 entry at 24 bits has 48-byte colour rows and
  // 4-byte mask rows; with a 40-byte header the mask starts at 40 + 768 = 808 and the data ends at
  // 872.
  const uint64_t colorStride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t maskStride = (static_cast<uint64_t>(width) + 31) / 32 * 4;
  const uint64_t paletteAt = headerSize;
  const uint64_t colorAt = paletteAt + paletteCount * 4;
  const uint64_t maskAt = colorAt + colorStride * static_cast<uint64_t>(height);
  const uint64_t end = maskAt + maskStride * static_cast<uint64_t>(height);
  // A 32-bit entry may go without its mask; every other needs it whole.
  const bool hasMask = end <= size;
  // After this test the palette and colour rows are known to lie inside the data, so the loops
  // below read them without further checks.
  if (!hasMask && (bits != 32 || maskAt > size)) return false;

  // Takes y from the top although rows are stored from the bottom. The leftmost pixel is the
  // highest bit: x = 10 is byte 1, shifted right by 5. With no mask present, no pixel counts as
  // masked.
  const auto maskBit = [&](int x, int y) {
    if (!hasMask) return false;
    const uint8_t* row = p + maskAt + maskStride * static_cast<uint64_t>(height - 1 - y);
    return (row[x / 8] >> (7 - x % 8) & 1) != 0;
  };
  // If all alpha bytes of a 32-bit entry are zero, they are taken as unused; applying them would
  // make the whole picture invisible. One nonzero byte is enough to make alpha count and the mask
  // be ignored.
  bool anyAlpha = false;
  if (bits == 32) {
    for (int y = 0; y < height && !anyAlpha; ++y) {
      const uint8_t* row = p + colorAt + colorStride * static_cast<uint64_t>(y);
      for (int x = 0; x < width && !anyAlpha; ++x) anyAlpha = row[x * 4 + 3] != 0;
    }
  }
  out->width = width;
  out->height = height;
  out->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = p + colorAt + colorStride * static_cast<uint64_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0;  // 0x00RRGGBB
      uint32_t alpha = 255;
      if (bits == 32 || bits == 24) {
        const uint8_t* px = row + static_cast<size_t>(x) * (bits / 8);
        // Colour bytes are stored blue, green, red; palette entries follow the same order with a
        // fourth byte that is not read.
        rgb = static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
        if (bits == 32 && anyAlpha) alpha = px[3];
      } else {
        const int perByte = 8 / bits;
        // The first pixel sits in the high bits of its byte. At 4 bits, x = 0 shifts by 4 and x =
        // 1 by 0; at 1 bit, x = 3 shifts by 4.
        const int shift = (perByte - 1 - x % perByte) * bits;
        const uint32_t index = static_cast<uint32_t>(row[x / perByte] >> shift) & ((1u << bits) - 1);
        // An index past the palette shows black.
        if (index < paletteCount) {
          const uint8_t* entry = p + paletteAt + index * 4;
          rgb = static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[0];
        }
      }
      // Without alpha bytes the mask decides: a set bit is a transparent pixel.
      if (!anyAlpha && maskBit(x, y)) {
        rgb = 0;
        alpha = 0;
      }
      out->argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = alpha << 24 | rgb;
    }
  }
  return true;
}

}  // namespace

// One bad entry refuses the whole file. On false the list may still hold the entries read before
// it, so callers must look at the result first.
bool ReadIconDirectory(const uint8_t* data, size_t size, std::vector<IconFileEntry>* entries) {
  entries->clear();
  if (!data || size < 6 || U16(data) != 0 || U16(data + 2) != 1) return false;
  const uint16_t count = U16(data + 4);
  // The 6-byte header is followed by 16 bytes for each entry, so two entries need at least 38
  // bytes.
  if (count == 0 || 6 + static_cast<size_t>(count) * 16 > size) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + static_cast<size_t>(i) * 16;
    IconFileEntry entry;
    entry.width = e[0] == 0 ? 256 : e[0];
    entry.height = e[1] == 0 ? 256 : e[1];
    entry.bitCount = U16(e + 6);
    entry.size = U32(e + 8);
    entry.offset = U32(e + 12);
    // The sum is 64-bit: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and pass.
    if (entry.size == 0 || static_cast<uint64_t>(entry.offset) + entry.size > size) return false;
    const uint8_t* body = data + entry.offset;
    entry.png = IsPng(body, entry.size);
    if (entry.png) {
      uint32_t w = 0, h = 0;
      // The PNG's own size replaces the directory's, whose one-byte fields cannot express more
      // than 256. An oversized PNG keeps the directory values here and is refused later by
      // DecodePng.
      if (PngSize(body, entry.size, &w, &h) && w <= kMaxEdge && h <= kMaxEdge) {
        entry.width = static_cast<int>(w);
        entry.height = static_cast<int>(h);
      }
      entry.bitCount = 32;
    } else if (entry.size >= 40 && entry.bitCount == 0) {
      // When the directory leaves the bit count at 0, the bitmap header supplies it, so that the
      // entry is ranked properly.
      entry.bitCount = U16(body + 14);
    }
    entries->push_back(entry);
  }
  return true;
}

std::vector<size_t> IconEntryPreference(const std::vector<IconFileEntry>& entries) {
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Tuples compare from left to right, so 32-bit depth outweighs area: a 16x16 entry at 32 bits
  // precedes a 256x256 one at 8 bits. The stable sort keeps file order among equals.
  const auto key = [&](size_t i) {
    const IconFileEntry& e = entries[i];
    return std::make_tuple(e.bitCount >= 32, static_cast<int64_t>(e.width) * e.height, e.bitCount);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) > key(b); });
  return order;
}

bool DecodeIconEntry(const uint8_t* data, size_t size, const IconFileEntry& entry, IconPixels* pixels) {
  // The range is tested again because the entry comes from the caller and may not match these
  // bytes. A failure after this point leaves pixels empty.
  if (!data || static_cast<uint64_t>(entry.offset) + entry.size > size) return false;
  const uint8_t* body = data + entry.offset;
  *pixels = IconPixels();
  const bool ok = IsPng(body, entry.size) ? DecodePng(body, entry.size, pixels) : DecodeDib(body, entry.size, pixels);
  if (!ok) *pixels = IconPixels();
  return ok;
}

bool DecodeIconFile(const uint8_t* data, size_t size, IconPixels* pixels) {
  std::vector<IconFileEntry> entries;
  if (!ReadIconDirectory(data, size, &entries)) return false;
  for (size_t i : IconEntryPreference(entries))
    if (DecodeIconEntry(data, size, entries[i], pixels)) return true;
  return false;
}

std::unique_ptr<Gdiplus::Bitmap> LoadIconBitmap(const uint8_t* data, size_t size) {
  IconPixels pixels;
  if (!DecodeIconFile(data, size, &pixels)) return nullptr;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(pixels.width, pixels.height, Gdiplus::PixelFormat32bppARGB);
  if (!bitmap->IsValid()) return nullptr;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      bitmap->SetPixel(x, y, Gdiplus::Color(pixels.argb[static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)]));
  return bitmap;
}

std::unique_ptr<Gdiplus::Bitmap> LoadIconFile(const std::string& path) {
  if (path.empty()) return nullptr;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return nullptr;
  // The file was opened at its end, so the position is its length; -1 from a failed tellg is
  // caught by the test below. Reading then has to go back to the start.
  const std::streamoff length = file.tellg();
  if (length <= 0 || length > kMaxFileSize) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), length)) return nullptr;
  return LoadIconBitmap(bytes.data(), bytes.size());
}
