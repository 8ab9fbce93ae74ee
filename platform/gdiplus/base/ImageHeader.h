#pragma once
// What a picture's header tells before any decoding: its width and height as PNG, BMP, GIF, JPEG
// and TIFF headers state them, and the size limit of the bitmaps components make or decode. The
// readers look only inside the bytes given and need no drawing library.
#include <cstddef>
#include <cstdint>

// Largest bitmap a component makes or decodes: 256 MiB of 32-bit pixels.
constexpr uint64_t kMaxBitmapBytes = 256ull << 20;

// True when width and height are above 0 and their 32-bit pixels fit in kMaxBitmapBytes.
bool BitmapSizeAllowed(int64_t width, int64_t height);

// Width and height from the header of a PNG, BMP, GIF, JPEG or TIFF picture; false when the
// bytes start no such header or it is cut short. The values are the header's, unchecked (a BMP's
// negative height, rows top down, is given as its magnitude).
bool ReadImageHeaderSize(const uint8_t* data, size_t size, int64_t* width, int64_t* height);

// The size the decoder will give the picture, as far as the header can promise it: a PNG, GIF,
// JPEG or BMP header whose size is allowed (BitmapSizeAllowed) and, for a BMP, whose width is
// positive. False for anything else (other formats, cut-short or implausible headers): only
// decoding can tell then.
bool ReadTrustedImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height);

// What the header of a picture of `fileSize` bytes (of which `size` are given) allows before
// decoding: no size above the limit (for a GIF, none of its images) and (BMP) no palette longer
// than the file. Bytes that start no known header pass: the decoder refuses them itself.
bool ImageHeaderAllowsDecoding(const uint8_t* data, size_t size, uint64_t fileSize);
