#include "audio/devices/AudioDevicePrimitives.h"

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstAudioDeviceControls.h"
#include "audio/devices/InstAudioDeviceInfo.h"
#include "audio/devices/InstStreamDeviceIn.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/synth/ForwardingHooks.h"
#include "engine/synth/Synth.h"
#include "engine/synth/SynthAudio.h"

namespace {

// The engine reaches the device output stages through its hooks; the hooks installed before keep
// answering everything else.
class CDeviceEngineHooks : public CForwardingEngineHooks {
 public:
  explicit CDeviceEngineHooks(IEngineHooks* next) : CForwardingEngineHooks(next) {}
  IBlockOutputStage* GetAsioOutputStage(CSynth* s) override {
    if (s)
      if (auto* stage = dynamic_cast<IBlockOutputStage*>(s->GetAudio().GetAsioOutput())) return stage;
    return Next().GetAsioOutputStage(s);
  }
  IBlockOutputStage* GetDirectSoundOutputStage(CSynth* s) override {
    if (s)
      if (auto* stage = dynamic_cast<IBlockOutputStage*>(s->GetAudio().GetDirectSoundOutput())) return stage;
    return Next().GetDirectSoundOutputStage(s);
  }
};

void InstallDeviceBackends() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetEngineHooks(new CDeviceEngineHooks(&GetEngineHooks()));
  SetAsioBackend(&CAsioHost::Instance());
  SetDirectSoundBackend(&CDirectSound::Instance());
}

}  // namespace

void RegisterAudioDevicePrimitives() {
  RegisterPrimitiveClasses({
      {"CInstStreamAsioIn", &MakePrimitive<CInstStreamAsioIn>},
      {"CInstStreamDirectSoundIn", &MakePrimitive<CInstStreamDirectSoundIn>},
      {"CInstStreamAsioOut", &MakePrimitive<CInstStreamAsioOut>},
      {"CInstStreamDirectSoundOut", &MakePrimitive<CInstStreamDirectSoundOut>},
      {"CInstAudioDevices", &MakePrimitive<CInstAudioDevices>},
      {"CInstAudioSelect", &MakePrimitive<CInstAudioSelect>},
      {"CInstClearAudio", &MakePrimitive<CInstClearAudio>},
      {"CInstSampleRate", &MakePrimitive<CInstSampleRate>},
      {"CInstSetSampleRate", &MakePrimitive<CInstSetSampleRate>},
      {"CInstASIOPanel", &MakePrimitive<CInstASIOPanel>},
      {"CInstAudioInOuts", &MakePrimitive<CInstAudioInOuts>},
      {"CInstDSInDevices", &MakePrimitive<CInstDSInDevices>},
      {"CInstDSInSelect", &MakePrimitive<CInstDSInSelect>},
      {"CInstOfflineMode", &MakePrimitive<CInstOfflineMode>},
  });
  InstallDeviceBackends();
}
