#pragma once
// The colours in which the code colouring shows DSP and assembler code (COLORREF: red in the low
// byte).
#include <cstdint>

namespace code_palette {

constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | (green << 8) | (blue << 16); }

constexpr uint32_t kMagenta = Rgb(255, 0, 255);
constexpr uint32_t kGreen = Rgb(0, 128, 0);
constexpr uint32_t kBlue = Rgb(0, 0, 255);
constexpr uint32_t kOlive = Rgb(128, 128, 0);
constexpr uint32_t kGrey = Rgb(128, 128, 128);
constexpr uint32_t kMaroon = Rgb(128, 0, 0);
constexpr uint32_t kTeal = Rgb(0, 150, 150);
constexpr uint32_t kKhaki = Rgb(180, 180, 140);

}  // namespace code_palette
