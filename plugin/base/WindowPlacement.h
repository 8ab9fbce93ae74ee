#pragma once
// The window placement record as the settings store it: eleven 32-bit fields, 44 bytes.
#include <cstdint>

struct WINDOWPLACEMENT {
  struct Point {
    int32_t x, y;
  };
  struct Rect {
    int32_t left, top, right, bottom;
  };
  uint32_t length;
  uint32_t flags;
  uint32_t showCmd;
  Point ptMinPosition;
  Point ptMaxPosition;
  Rect rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44, "stored window placement is 44 bytes");
