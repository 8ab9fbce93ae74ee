#pragma once
// The base of the event-driven wave-memory components; with the memory stream components they
// share one table of type names: each answers the string of its catalogue symbol's name id.
#include <cstdint>

#include "engine/component/Inst.h"

// The type name of a wave-memory or capture component by type id; empty for other ids.
CString MemComponentTypeName(uint16_t typeId);

class CInstMemValueBase : public CInst {
 public:
  using CInst::CInst;
  CString GetTypeName() override;
};
