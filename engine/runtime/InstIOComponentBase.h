#pragma once
// Bases of the external I/O components: CInstIOComponentBase for devices that report from worker
// threads, CInstIOComponentTickerBase for polled devices. The engine counts the live ones: a
// component counts while it is in the schematic (created with an engine, or re-inserted).
#include "engine/component/Inst.h"
#include "engine/runtime/SyncInst.h"

class CInstIOComponentBase : public CSyncInst {
 public:
  CInstIOComponentBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void OnRemove() override;
  void OnInsert() override;
  bool IsIOComponent() override { return true; }
  void DetachLinks() override;
  void ReattachLinks() override;
};

class CInstIOComponentTickerBase : public CInst {
 public:
  CInstIOComponentTickerBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void OnRemove() override;
  void OnInsert() override;
  bool IsIOComponent() override { return true; }
  void DetachLinks() override;
  void ReattachLinks() override;
};
