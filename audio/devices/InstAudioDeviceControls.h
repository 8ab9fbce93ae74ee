#pragma once
// Small event-driven components that see and steer the engine's audio devices and sample rate:
// the combined device list (545), choosing a device by index (546), rebuilding the compiled
// streams (501), reading the sample rate (472) and setting it (556). They hold no device state:
// the device output components own the choices.
#include <cstdint>
#include <vector>

#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "engine/core/ProtocolTypes.h"

class IAudioDeviceComponent;

namespace AudioDevicesPins {
namespace Out {
enum { kCount = 0, kNames = 1 };
}
}  // namespace AudioDevicesPins
namespace AudioSelectPins {
namespace In {
enum { kIndex = 0 };
}
namespace Out {
enum { kIndex = 0 };
}
}  // namespace AudioSelectPins
namespace ClearAudioPins {
namespace In {
enum { kTrigger = 0 };
}
}  // namespace ClearAudioPins
namespace SampleRatePins {
namespace Out {
enum { kRate = 0 };
}
}  // namespace SampleRatePins
namespace SetSampleRatePins {
namespace In {
enum { kRate = 0, kSet = 1 };
}
namespace Out {
enum { kRefused = 0 };
}
}  // namespace SetSampleRatePins

// The combined device list: DirectSound output names first, then the ASIO driver names.
struct SCombinedDeviceList {
  std::vector<CString> names;
  int directSoundCount = 0;
  bool hasDirectSound = false;
  bool hasAsio = false;
  bool built = false;
  // Rebuilt when the engine's set of device components differs from the one it was built for.
  void Refresh(CSynth* synth);
};
SCombinedDeviceList& CombinedDeviceList();

// The option a device component shows (-1 for none or no component), and a toggle of one of its
// options (choosing it, or clearing it when it is the one shown).
int ChosenDeviceOption(IAudioDeviceComponent* c);
void ToggleDeviceOption(IAudioDeviceComponent* c, int option);
// Fires every output of the component with the trigger id.
void TriggerEveryOutput(CInst* inst, TriggerId id);

// The base of the components that listen to the engine's audio devices: listening while they
// stand in the schematic.
class CInstAudioDeviceListener : public CInst, public IAudioDeviceListener {
 public:
  CInstAudioDeviceListener(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAudioDeviceListener() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  int OnAudioDeviceListChanged() override { return 0; }
  void OnAudioDriverStateChanged() override {}
};

class CInstAudioDevices : public CInstAudioDeviceListener {
 public:
  CInstAudioDevices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  int OnAudioDeviceListChanged() override;

 private:
  StringArray m_names;
};

class CInstAudioSelect : public CInstAudioDeviceListener {
 public:
  CInstAudioSelect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void OnAudioDriverStateChanged() override;
};

class CInstClearAudio : public CInst {
 public:
  CInstClearAudio(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
};

// The rate this engine's audio runs at. Each engine keeps its own value, so two engines at
// different rates each show their own.
class CInstSampleRate : public CInst, public ISampleRateListener {
 public:
  CInstSampleRate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstSampleRate() override;
  void OnRemove() override;
  void OnInsert() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void OnSampleRateChanged() override;

 private:
  float m_rate = 0.0f;
};

class CInstSetSampleRate : public CInst {
 public:
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 192000;
  CInstSetSampleRate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
};
