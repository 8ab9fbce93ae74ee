#pragma once
// Components that bring the schematic's life cycle in as triggers: CInstAboutToClose (type 1068,
// the schematic is about to close and may hold the close open), CInstAfterDuplicate (type 551, the
// component was newly made by duplication) and CInstAfterLoad (type 258, a load finished).
#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"

class CInstAboutToClose : public CInst, public IAboutToCloseListener {
 public:
  CInstAboutToClose(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAboutToClose() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnAboutToClose() override;
  bool IsClosePending() override { return m_hold; }

 private:
  bool m_hold = false;
};

class CInstAfterDuplicate : public CInst {
 public:
  CInstAfterDuplicate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
};

class CInstAfterLoad : public CInst, public IAfterLoadListener {
 public:
  CInstAfterLoad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAfterLoad() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnAfterLoad() override;
};

// The close of a schematic: tells every about-to-close listener, then, while any holds the close,
// lets the main thread's pending work run (pump) and asks again. Gives up after timeoutMs with a
// debug message, so a schematic that never releases cannot hang the host. True when released.
bool WaitForCloseRelease(CSynth* engine, void (*pump)(), int timeoutMs = 10000);
// Lets the main thread's pending work run once (timers included) when called on the UI thread of
// the running loop; otherwise it only yields a moment.
void PumpMainThread();
