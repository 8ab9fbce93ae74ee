#pragma once
// The industrial camera library (m3api), loaded by absolute path as a vendor library when a
// component first needs it: the four calls the camera component makes and the image record they
// fill, in its 64-bit layout.
#include <cstdint>

struct XiImage {
  uint32_t size;          // the record's own size
  void* bp;               // the image buffer (the library's)
  uint32_t bp_size;
  int32_t frm;            // image data format: 0 mono 8, 1 mono 16, 2 RGB 24, 3 RGB 32, ...
  uint32_t width;
  uint32_t height;
  uint32_t nframe;
  uint32_t tsSec;
  uint32_t tsUSec;
  uint32_t GPI_level;
  uint32_t black_level;
  uint32_t padding_x;
  uint32_t AbsoluteOffsetX;
  uint32_t AbsoluteOffsetY;
};

struct XimeaApi {
  int (*xiOpenDevice)(uint32_t device, void** handle);
  int (*xiCloseDevice)(void* handle);
  int (*xiSetParam)(void* handle, const char* name, void* value, uint32_t size, int type);
  int (*xiGetImage)(void* handle, uint32_t timeoutMs, XiImage* image);
};

// The library's calls once it loaded (the XIMEA check loads it), else null.
const XimeaApi* Ximea();
// Installs the XIMEA family's loader for the library check.
void RegisterXimeaFamily();
