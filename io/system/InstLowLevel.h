#pragma once
// The marker: no connectors and no behaviour; it only takes its place in a schematic.
#include "engine/component/Inst.h"

class CInstLowLevel : public CInst {
 public:
  CInstLowLevel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
};
