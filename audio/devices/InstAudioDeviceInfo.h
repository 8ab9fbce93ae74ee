#pragma once
// More small components around the engine's audio devices: the ASIO control panel (1004), the
// channel names of the running device (1162), the DirectSound input list and choice (1061,
// 1062) and the host's offline state (473). The device components own the choices; these read
// and steer them through the engine.
#include <cstdint>
#include <vector>

#include "audio/devices/InstAudioDeviceControls.h"
#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "engine/core/PlaybackInfo.h"
#include "engine/core/ProtocolTypes.h"

namespace AsioPanelPins {
namespace In {
enum { kOpen = 0 };
}
namespace Out {
enum { kHasDriver = 0 };
}
}  // namespace AsioPanelPins
namespace AudioInOutsPins {
namespace Out {
enum { kInputs = 0, kOutputs = 1 };
}
}  // namespace AudioInOutsPins
namespace DSInDevicesPins {
namespace Out {
enum { kCount = 0, kNames = 1 };
}
}  // namespace DSInDevicesPins
namespace DSInSelectPins {
namespace In {
enum { kIndex = 0 };
}
namespace Out {
enum { kIndex = 0 };
}
}  // namespace DSInSelectPins
namespace OfflineModePins {
namespace Out {
enum { kOffline = 0 };
}
}  // namespace OfflineModePins

// The channel names of the running device, shared by every 1162.
struct SChannelNameLists {
  StringArray inputs;
  StringArray outputs;
  // A chosen DirectSound device gives "NAME - Left" and "NAME - Right"; else the open ASIO
  // driver's channel names for each ASIO component that has a choice.
  void Rebuild(CSynth* synth);
};
SChannelNameLists& ChannelNameLists();

// The DirectSound input device names, shared by every 1061 and 1062.
struct SDirectSoundInputList {
  StringArray names;
  bool hasInput = false;
  bool built = false;
  // Rebuilt when the engine's having a DirectSound input component differs from the list's.
  void Refresh(CSynth* synth);
};
SDirectSoundInputList& DirectSoundInputList();

class CInstASIOPanel : public CInstAudioDeviceListener {
 public:
  CInstASIOPanel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool TriggerOnLinkChange(int) override { return false; }
  void L2R_TriggerId(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  void OnAudioDriverStateChanged() override;
};

class CInstAudioInOuts : public CInstAudioDeviceListener {
 public:
  CInstAudioInOuts(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  void OnAudioDriverStateChanged() override;

 private:
  StringArray m_names;
};

class CInstDSInDevices : public CInstAudioDeviceListener {
 public:
  CInstDSInDevices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  int OnAudioDeviceListChanged() override;

 private:
  StringArray m_names;
};

class CInstDSInSelect : public CInstAudioDeviceListener {
 public:
  CInstDSInSelect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void OnAudioDriverStateChanged() override;
};

// True while the host renders offline.
class CInstOfflineMode : public CInst, public IPlaybackInfoListener {
 public:
  CInstOfflineMode(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstOfflineMode() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  IEngineServices* GetPlaybackEngine() override { return GetEngine(); }
  void OnPlaybackInfoChanged(int kind, TriggerId id) override;
};
