#pragma once
// Components whose integer state changes by events: the simple counter, the bounded up/down
// counter with three counting modes, the loop that fires a run of triggers with an index, and the
// detector of one integer transition. Sums and steps near the int limits are computed without
// overflow and wrap or saturate as each component describes.
#include "engine/component/Inst.h"

namespace CounterPins {
namespace In { enum : int { kCount, kReset }; }
namespace Out { enum : int { kCount }; }
}
namespace CounterUpDownPins {
namespace In { enum : int { kStep, kReset, kMaximum, kMinimum, kMode, kResetValue }; }
namespace Out { enum : int { kCount, kReachedMaximum, kReachedMinimum }; }
}
namespace IntLoopPins {
namespace In { enum : int { kCount, kStart, kGo, kNoLimit }; }
namespace Out { enum : int { kIndex, kPass, kDone }; }
}
namespace IntTransitionPins {
namespace In { enum : int { kValue, kFrom, kTo }; }
namespace Out { enum : int { kTransition }; }
}

// Counts triggers on input 0 (wrapping to 0 past 2147483647); input 1 resets. Every trigger
// passes on with a renewed id. Stored: the count.
class CInstCounter : public CInst {
 public:
  CInstCounter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;

 private:
  int32_t m_count = 0;
};

// Counts between a minimum and a maximum: mode 0 up, 1 down, 2 up and down; outputs 1 and 2 fire
// when the count reaches the maximum or the minimum. Stored: count, direction, maximum, minimum,
// mode and reset value (records of version 101 or older: count and direction, the settings are
// read from the inputs after loading).
class CInstCounterUpDown : public CInst {
 public:
  CInstCounterUpDown(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool TriggerOnLinkChange(int i) override;
  void UpdateInputType(int i) override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;

 private:
  void Step();
  void Reset();
  int32_t ReadResetValue();
  // Count and reset value into [minimum, maximum], the maximum winning.
  void ClampToBounds();
  void Fire(int o);

  bool m_oldRecord = false;
  int32_t m_count = 0;
  int32_t m_minimum = 0;
  int32_t m_maximum = 0;
  int32_t m_mode = 0;
  bool m_up = true;
  int32_t m_resetValue = 0;
};

// On input 2 fires output 0 (the index) and output 1 once per value from start to start + count - 1
// (at most 1000 passes unless input 3 is true), then output 2. A trigger that comes back while the
// loop runs starts no second loop: the links that carry it are marked as over their limit.
class CInstIntLoop : public CInst {
 public:
  CInstIntLoop(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;

  static constexpr int kPassLimit = 1000;

 private:
  void MarkReentry();
  int32_t m_index = 0;
  bool m_running = false;
  bool m_noLimit = false;
};

// Fires when input 0 goes from the value of input 1 to the value of input 2.
class CInstIntTransition : public CInst {
 public:
  CInstIntTransition(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  int32_t m_lastValue = -1;
};
