#pragma once
// Stream arithmetic, comparison and rounding: one class per value kind and family, the
// operation chosen by the type id. Each operation is one or two SSE instructions per value.
#include "audio/primitives/InstStreamOperation.h"

// Pins of the two-input operations (the one-input ones have In0 and Out0 only).
enum StreamMathPin { kStreamMathIn0 = 0, kStreamMathIn1 = 1, kStreamMathOut0 = 0 };

// Float arithmetic (15 add, 295 sub, 20 mul, 294 div, 86 min, 85 max, 38 rcp, 1133 abs,
// 1135 inv, 1137 sqrt).
class CInstStreamMath : public CInstStreamOperation {
 public:
  static const SStreamOperation kOperations[10];
  CInstStreamMath(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// Double arithmetic (522 ... 1138): two packed-double instructions per value.
class CInstStreamMathDouble : public CInstStreamOperation {
 public:
  static const SStreamOperation kOperations[10];
  CInstStreamMathDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// Float comparison into a boolean stream (1123 eq, 318 lt, 319 lte, 320 gt, 321 gte).
class CInstStreamCompare : public CInstStreamOperation {
 public:
  static const SStreamOperation kOperations[5];
  CInstStreamCompare(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// Double comparison into a boolean stream (1124 ... 1128).
class CInstStreamCompareDouble : public CInstStreamOperation {
 public:
  static const SStreamOperation kOperations[5];
  CInstStreamCompareDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// Rounding through a 32-bit integer (1121 nearest, 1122 toward zero).
class CInstStreamRound : public CInstStreamOperation {
 public:
  static const SStreamOperation kOperations[2];
  CInstStreamRound(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// Rounding of double lanes through a 32-bit integer (523 nearest, 1120 toward zero).
class CInstStreamRoundDouble : public CInstStreamOperation {
 public:
  static const SStreamOperation kOperations[2];
  CInstStreamRoundDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
