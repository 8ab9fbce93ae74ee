#pragma once
// Components that let a schematic see and steer its plug-in host: the delay compensation (453)
// reports the schematic's latency, the host information (1117) outputs the host's vendor,
// product and version, the editor-open component (476) tells whether the editor is open, and
// the is-playing component (475) follows the host's transport. None saves state of its own.
#include <atomic>
#include <cstdint>

#include "engine/synth/InstTicker.h"
#include "engine/core/Listeners.h"

class CInstVSTDelayCompensation : public CInst {
 public:
  static constexpr uint16_t kTypeId = 453;
  CInstVSTDelayCompensation(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
      : CInst(typeId, synth, parent, x, y) {}
  // The delay in samples: the input's current Int until a trigger made it known.
  int32_t GetDelay();
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  int32_t m_delay = 0;
  bool m_delayKnown = false;
};

class CInstVstHostInfo : public CInst {
 public:
  static constexpr uint16_t kTypeId = 1117;
  CInstVstHostInfo(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstVstHostInfo() override;
  void OnInsert() override;
  void OnRemove() override;
  CString R2L_GetString(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  // Fires outputs 0 to 2 of every live component, each with a new trigger id of its own.
  static void FireAll();
};

class CInstVSTEditorOpen : public CInst {
 public:
  static constexpr uint16_t kTypeId = 476;
  CInstVSTEditorOpen(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstVSTEditorOpen() override;
  void OnInsert() override;
  void OnRemove() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
};

// Called by the editor on every open and close.
void SetEditorOpen(CSynth* engine, bool open);

class CInstIsPlayingBool : public CInstTicker10, public IPlayStateListener {
 public:
  static constexpr uint16_t kTypeId = 475;
  CInstIsPlayingBool(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstIsPlayingBool() override;
  void OnInsert() override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  // Fires the playing output once after a change of the host's play state.
  void OnTick() override;
  // An all-sound-off fires the all-sound-off output, unless the host stopped within the last 100 ms.
  void OnAllSoundOff();

  // IPlayStateListener
  CInst* GetPlayStateComponent() override { return this; }
  void MarkPlayStateChanged() override { m_changePending = true; }
  void OnPlayStateChanged() override { OnAllSoundOff(); }

 private:
  void JoinPlayState();
  void LeavePlayState();
  // Set on the host's audio thread (its play state), taken by the tick on the UI thread.
  std::atomic<bool> m_changePending{false};
  bool m_joined = false;
  // Written by the tick, read at an all-sound-off on the audio thread.
  std::atomic<uint64_t> m_lastStopTime{0};  // monotonic milliseconds; 0: no stop seen yet
};

// A monotonic millisecond clock (64 bits: no wrap after 49 days).
uint64_t MonotonicMilliseconds();

// Registers the four classes with the factory table.
void RegisterHostFacingPrimitives();
