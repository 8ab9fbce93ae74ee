#pragma once
// A timer with its own period: start and stop triggers; while active and in the schematic, output
// 0 fires every period (milliseconds, at least 1) on the UI thread.
#include <memory>

#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "platform/ui/window/WindowsTimer.h"

namespace CustomTimerPins {
namespace In { enum : int { kPeriod, kStart, kStop }; }
namespace Out { enum : int { kTick }; }
}  // namespace CustomTimerPins

class CInstCustomTimer : public CInst, public IWindowsTimer, public IAboutToCloseListener {
 public:
  CInstCustomTimer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstCustomTimer() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  bool TriggerOnLinkChange(int i) override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnTimer() override;
  void OnAboutToClose() override;

  bool HasTimer() const { return m_timer != nullptr; }

 private:
  void StartTimer(TriggerId id);

  bool m_active = false;
  std::unique_ptr<CWindowsTimer> m_timer;
};
