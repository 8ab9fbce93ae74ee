#pragma once
// Stream filters and smoothing: a direct-form-II biquad with its coefficients on inputs, the
// resonant low-pass coefficient generator for it (updated every fourth frame), and a linear
// glide toward a target whose slope is set at 128-frame boundaries.
#include <string>

#include "audio/primitives/InstStreamPack.h"

enum StreamBiquadPin { kBiquadIn = 0, kBiquadB0 = 1, kBiquadB1 = 2, kBiquadB2 = 3, kBiquadA1 = 4, kBiquadA2 = 5, kBiquadOut = 0 };
enum StreamBiquadCoefsPin {
  kCoefsCutoffIn = 0,
  kCoefsQIn = 1,
  kCoefsB0Out = 0,
  kCoefsB1Out = 1,
  kCoefsB2Out = 2,
  kCoefsA1Out = 3,
  kCoefsA2Out = 4
};
enum StreamGlidePin { kGlideTargetIn = 0, kGlideLengthIn = 1, kGlideOut = 0 };

class CInstStreamBiquad : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamBiquad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamBiquadDouble : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamBiquadDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamBiquadCoefs : public CInstStreamFixed {
 public:
  static std::string BuildText();
  CInstStreamBiquadCoefs(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// The double form divides exactly instead of the approximate normaliser.
class CInstStreamBiquadCoefsDouble : public CInstStreamFixed {
 public:
  static std::string BuildText();
  CInstStreamBiquadCoefsDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamGlide : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamGlide(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
