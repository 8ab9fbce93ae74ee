#pragma once
// Bases of the external I/O components: CInstIOComponentBase for devices that report from worker
// threads, CInstIOComponentTickerBase for polled devices. The engine counts the live ones: a
// component counts while it is in the schematic (created with an engine, or re-inserted).
#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "engine/runtime/CentralTicker.h"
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

// Ticked every 10 ms on the UI thread by the central ticker while it is part of a schematic with
// an engine: it joins at construction and on insertion, and leaves on removal, when the schematic
// is about to close and at destruction.
class CInstIOComponentTickerBase : public CInst, public IWindowsTicker<10>, public IAboutToCloseListener {
 public:
  CInstIOComponentTickerBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstIOComponentTickerBase() override;
  void OnRemove() override;
  void OnInsert() override;
  bool IsIOComponent() override { return true; }
  void DetachLinks() override;
  void ReattachLinks() override;
  // The device work of one tick; the base does nothing.
  void OnTick() override {}
  void OnAboutToClose() override;

  using CInst::GetSynth;

 private:
  void JoinTicker();
  void LeaveTicker();
  bool m_ticking = false;
};
