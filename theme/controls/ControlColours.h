#pragma once
// Colours of the window controls: the platform's COLORREF (red in the lowest byte) and GDI+ ARGB.
#include <cstdint>

using COLORREF = uint32_t;

constexpr uint32_t ColorRefToArgb(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// An ARGB colour as a COLORREF: red, green and blue kept, alpha dropped.
constexpr COLORREF ArgbToColorRef(uint32_t argb) {
  return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

// The system colours the controls use, as the platform's default scheme has them.
constexpr COLORREF kSystemMenuText = 0x000000;
constexpr COLORREF kSystemButtonFace = 0xF0F0F0;
