/*
 * Packs four 8-bit channels into the single number that the flat GDI+ calls take, and converts to
 * and from the GDI order, where red and blue trade places. MakeARGB does the packing for the
 * channel constructors and for SetFromCOLORREF.
 */
#pragma once
// GDI+ colour: one ARGB value, alpha in the top byte, blue in the lowest.
#include "platform/gdiplus/base/GdiplusEnums.h"

namespace Gdiplus {

class Color {
 public:
  enum : ARGB {
    AlphaShift = 24, RedShift = 16, GreenShift = 8, BlueShift = 0,
    Black = 0xFF000000, White = 0xFFFFFFFF, Red = 0xFFFF0000, Green = 0xFF008000, Lime = 0xFF00FF00,
    // Transparent is white with alpha 0, so it does not compare equal to a colour of value 0.
    Blue = 0xFF0000FF, Yellow = 0xFFFFFF00, Gray = 0xFF808080, Transparent = 0x00FFFFFF,
  };
  Color() : m_argb(Black) {}
  Color(ARGB argb) : m_argb(argb) {}  // NOLINT: implicit like the platform's class
  Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}

  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    // Widening to ARGB first keeps the alpha shift unsigned. Bytes 255, 0x12, 0x34, 0x56 give
    // 0xFF123456, whose COLORREF is 0x00563412.
    return (ARGB(a) << AlphaShift) | (ARGB(r) << RedShift) | (ARGB(g) << GreenShift) | (ARGB(b) << BlueShift);
  }
  BYTE GetA() const { return BYTE(m_argb >> AlphaShift); }
  BYTE GetR() const { return BYTE(m_argb >> RedShift); }
  BYTE GetG() const { return BYTE(m_argb >> GreenShift); }
  BYTE GetB() const { return BYTE(m_argb >> BlueShift); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return m_argb; }
  void SetValue(ARGB argb) { m_argb = argb; }
  // GDI COLORREF (red in the lowest byte), alpha dropped.
  uint32_t ToCOLORREF() const { return uint32_t(GetR()) | (uint32_t(GetG()) << 8) | (uint32_t(GetB()) << 16); }
  void SetFromCOLORREF(uint32_t rgb) { m_argb = MakeARGB(255, BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16)); }
  bool operator==(const Color& o) const { return m_argb == o.m_argb; }

 private:
  ARGB m_argb;
};

}  // namespace Gdiplus
