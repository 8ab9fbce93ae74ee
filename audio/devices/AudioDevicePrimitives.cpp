/*
 * Makes the audio device components creatable by name and connects the engine to the ASIO and
 * DirectSound hosts. Registration runs on each call, while the back ends are installed on the
 * first call only. The engine gets two function pointers for finding output stages and the two
 * host singletons as back ends.
 */
#include "audio/devices/AudioDevicePrimitives.h"

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstAudioDeviceControls.h"
#include "audio/devices/InstAudioDeviceInfo.h"
#include "audio/devices/InstStreamDeviceIn.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineAudio.h"
#include "engine/core/EngineHooks.h"

namespace {

// The engine reaches the device output stages through its hook slots.
IBlockOutputStage* AsioOutputStage(CSynth* s) {
  // Looked up afresh on each call, so no pointer to a stage is kept here; the result is null
  // without engine audio or when the output object has no block output stage.
  IEngineAudio* audio = GetEngineAudio(GetEngineServices(s));
  return audio ? dynamic_cast<IBlockOutputStage*>(audio->GetAsioOutput()) : nullptr;
}
IBlockOutputStage* DirectSoundOutputStage(CSynth* s) {
  IEngineAudio* audio = GetEngineAudio(GetEngineServices(s));
  return audio ? dynamic_cast<IBlockOutputStage*>(audio->GetDirectSoundOutput()) : nullptr;
}

void InstallDeviceBackends() {
  static bool installed = false;
  // The flag is a plain check without a lock around the installation, so calls are expected from
  // one thread at a time.
  if (installed) return;
  installed = true;
  SEngineHooks::SAudioDevices slots;
  slots.asioOutputStage = &AsioOutputStage;
  slots.directSoundOutputStage = &DirectSoundOutputStage;
  FillEngineHooks(slots);
  SetAsioBackend(&CAsioHost::Instance());
  SetDirectSoundBackend(&CDirectSound::Instance());
}

}  // namespace

void RegisterAudioDevicePrimitives() {
  // The two numbers of an entry are its input and output pin counts. Most are written as the last
  // pin's index plus one, so a pin appended after that one needs its entry changed too.
  RegisterPrimitiveClasses({
      {"CInstStreamAsioIn", &MakePrimitive<CInstStreamAsioIn>, 0, 0},
      {"CInstStreamDirectSoundIn", &MakePrimitive<CInstStreamDirectSoundIn>, 0, 2},
      {"CInstStreamAsioOut", &MakePrimitive<CInstStreamAsioOut>, 0, DeviceOutPins::Out::kStatus + 1},
      {"CInstStreamDirectSoundOut", &MakePrimitive<CInstStreamDirectSoundOut>,
       DeviceOutPins::In::kRight + 1, DeviceOutPins::Out::kStatus + 1},
      {"CInstAudioDevices", &MakePrimitive<CInstAudioDevices>, 0, AudioDevicesPins::Out::kNames + 1},
      {"CInstAudioSelect", &MakePrimitive<CInstAudioSelect>,
       AudioSelectPins::In::kIndex + 1, AudioSelectPins::Out::kIndex + 1},
      {"CInstClearAudio", &MakePrimitive<CInstClearAudio>, ClearAudioPins::In::kTrigger + 1, 0},
      {"CInstSampleRate", &MakePrimitive<CInstSampleRate>, 0, SampleRatePins::Out::kRate + 1},
      {"CInstSetSampleRate", &MakePrimitive<CInstSetSampleRate>,
       SetSampleRatePins::In::kSet + 1, SetSampleRatePins::Out::kRefused + 1},
      {"CInstASIOPanel", &MakePrimitive<CInstASIOPanel>,
       AsioPanelPins::In::kOpen + 1, AsioPanelPins::Out::kHasDriver + 1},
      {"CInstAudioInOuts", &MakePrimitive<CInstAudioInOuts>, 0, AudioInOutsPins::Out::kOutputs + 1},
      {"CInstDSInDevices", &MakePrimitive<CInstDSInDevices>, 0, DSInDevicesPins::Out::kNames + 1},
      {"CInstDSInSelect", &MakePrimitive<CInstDSInSelect>,
       DSInSelectPins::In::kIndex + 1, DSInSelectPins::Out::kIndex + 1},
      {"CInstOfflineMode", &MakePrimitive<CInstOfflineMode>, 0, OfflineModePins::Out::kOffline + 1},
  });
  InstallDeviceBackends();
}
