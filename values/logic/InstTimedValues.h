#pragma once
// The random-number source with a seed input, and the slide that moves a float value toward a
// target by a step once per interval on a window-less timer of the UI thread.
#include <cstdint>
#include <memory>

#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "platform/ui/window/WindowsTimer.h"

namespace FloatRandPins {
namespace In { enum : int { kNext, kSeed }; }
namespace Out { enum : int { kNumber }; }
}
namespace FloatSlidePins {
namespace In { enum : int { kTarget, kInterval, kStep, kSetValue }; }
namespace Out { enum : int { kValue }; }
}

// The per-thread linear congruential generator shared by every user on a thread: state := state
// * 214013 + 2531011 (mod 2^32), number := bits 16 to 30 of the state. The state starts at 1.
namespace ThreadRandom {
void Seed(uint32_t seed);
int32_t Next();  // 0 .. 32767
}  // namespace ThreadRandom

// Draws a number on input 0 (once per trigger id); input 1 seeds the generator (0: the time).
// Stored: the number.
class CInstFloatRand : public CInst {
 public:
  CInstFloatRand(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;

 private:
  TriggerId m_lastTriggerId = -1;
  int32_t m_number;
};

// The timer runs only while the value is on its way; each tick holds the engine's mutex, moves the
// value by |step| toward the target (landing exactly on it) and fires output 0 with a new id.
class CInstFloatSlide : public CInst, public IWindowsTimer, public IAboutToCloseListener {
 public:
  CInstFloatSlide(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstFloatSlide() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void RefreshLinks() override;
  void UpdateInputType(int i) override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnAboutToClose() override;
  void OnTimer() override;

  bool IsTimerRunning() const { return m_timer != nullptr; }

 private:
  void StartTimerIfNeeded();
  void StopTimer();

  bool m_started = false;
  float m_value = 0.0f;
  float m_target = 0.0f;
  float m_step = 0.0f;
  int32_t m_interval = 0;
  std::unique_ptr<CWindowsTimer> m_timer;
};
