#pragma once
// Converters between colours, numbers and text: a colour to hue, saturation and value (and their
// "h,s,v" text) and back, and a colour to its four channels and back. They keep nothing but the
// last colour they answered.
#include <cstdint>

#include "engine/component/Inst.h"

// A colour of hue (degrees), saturation and value (0..255 each, not clamped) in single precision;
// every channel keeps its low 8 bits; alpha is always 255.
uint32_t HsvToArgb(int32_t hue, int32_t saturation, int32_t value);

// 1002 CInstColorToHSV
namespace ColorToHsvPins {
namespace In { enum : int { kColour }; }
namespace Out { enum : int { kText, kHue, kSaturation, kValue }; }
}  // namespace ColorToHsvPins

class CInstColorToHSV : public CInst {
 public:
  CInstColorToHSV(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  // Hue, saturation and value of the input colour; false without one.
  bool PullHsv(TriggerId id, int32_t hsv[3]);
};

// 1003 CInstHSVToColor
namespace HsvToColorPins {
namespace In { enum : int { kText, kHue, kSaturation, kValue }; }
namespace Out { enum : int { kColour }; }
}  // namespace HsvToColorPins

class CInstHSVToColor : public CInst {
 public:
  CInstHSVToColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  ARGBValue m_result = 0xFF000000u;
};

// 223 CInstColorToInt
namespace ColorToIntPins {
namespace In { enum : int { kColour }; }
namespace Out { enum : int { kAlpha, kRed, kGreen, kBlue }; }
}  // namespace ColorToIntPins

class CInstColorToInt : public CInst {
 public:
  CInstColorToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
};

// 64 CInstIntToColor
namespace IntToColorPins {
namespace In { enum : int { kAlpha, kRed, kGreen, kBlue }; }
namespace Out { enum : int { kColour }; }
}  // namespace IntToColorPins

class CInstIntToColor : public CInst {
 public:
  CInstIntToColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  ARGBValue m_result = 0xFF000000u;
};
