#pragma once
// The component that stands in for a retired primitive type: a module (stored type 1) whose body
// is a built-in MODULE resource chosen by the retired id. It reads the retired primitive's common
// record (position and label), consumes or hands on the primitive's own stored state, and from
// then on behaves and saves as an ordinary module, so the schematic is converted on its next save.
#include "engine/modules/InstCustom.h"

class CInstDeprecated : public CInstCustom {
 public:
  // Loads the replacement module of the retired id; throws CTextException when the built-in
  // module is missing or cannot be read.
  CInstDeprecated(int retiredId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstDeprecated() override;

  void Load(CArchive& ar, int version) override;
  void RefreshLinks() override;

  int GetRetiredTypeId() const { return m_retiredTypeId; }

 private:
  int m_retiredTypeId;
};

// Registers CInstDeprecated with the factory table for every retired id. Start-up calls it once,
// next to the other component registrations, before the first schematic is read; calling it
// again does nothing.
void RegisterRetiredPrimitives();
