#include "audio/poly/PolyPrimitives.h"

#include "audio/poly/InstStreamEnvelope.h"
#include "audio/poly/InstStreamMonoToPoly.h"
#include "audio/poly/InstStreamPolyToMonoBase.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "audio/poly/VoiceAllocators.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/synth/ForwardingHooks.h"

namespace {
// The engine reaches poly sections only through its hooks; whatever was installed before keeps
// answering everything else.
class CPolyEngineHooks : public CForwardingEngineHooks {
 public:
  explicit CPolyEngineHooks(IEngineHooks* next) : CForwardingEngineHooks(next) {}
  void ClearPolyVoices(CInstVoicesToPoly* section) override {
    if (section) section->Processes().Clear();
    Next().ClearPolyVoices(section);
  }
  void CollectFinishedPolyVoices(CInstVoicesToPoly* section) override {
    if (section) section->Processes().CollectFinishedVoices();
    Next().CollectFinishedPolyVoices(section);
  }
  void PassVoiceValue(CInstVoicesToPoly* section, int32_t polyOffset, float value) override {
    if (section) {
      uint32_t bits;
      static_assert(sizeof bits == sizeof value);
      __builtin_memcpy(&bits, &value, sizeof bits);
      section->SetValueInAllVoices(polyOffset, bits);
    }
    Next().PassVoiceValue(section, polyOffset, value);
  }
};

class CPolyAudioHooks : public CForwardingAudioEngineHooks {
 public:
  explicit CPolyAudioHooks(IAudioEngineHooks* next) : CForwardingAudioEngineHooks(next) {}
  void RebuildPolySection(CInstVoicesToPoly* s, TriggerId stamp) override {
    if (s) s->Rebuild(stamp);
    Next().RebuildPolySection(s, stamp);
  }
  void RecompilePolySection(CInstVoicesToPoly* s, TriggerId stamp) override {
    if (s) s->Recompile(stamp);
    Next().RecompilePolySection(s, stamp);
  }
};

void InstallPolyHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetEngineHooks(new CPolyEngineHooks(&GetEngineHooks()));
  SetAudioEngineHooks(new CPolyAudioHooks(&GetAudioEngineHooks()));
}
}  // namespace

void RegisterPolyPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstVoicesToPoly", &MakePrimitive<CInstVoicesToPoly>,
       VoicesToPolyPins::In::kVoices + 1, VoicesToPolyPins::Out::kCount},
      {"CInstStreamMonoToPoly", &MakePrimitive<CInstStreamMonoToPoly>,
       MonoToPolyPins::In::kMono + 1, MonoToPolyPins::Out::kPoly + 1},
      {"CInstStreamEnvelope", &MakePrimitive<CInstStreamEnvelope>,
       StreamEnvelopePins::In::kHold + 1, StreamEnvelopePins::Out::kFastRelease + 1},
      {"CInstMidiToVoices", &MakePrimitive<CInstMidiToVoices>,
       MidiToVoicesPins::In::kPedalRestrike + 1, MidiToVoicesPins::Out::kVoices + 1},
      {"CInstMidiToMultiVoice", &MakePrimitive<CInstMidiToMultiVoice>,
       MidiToMultiVoicePins::In::kPedalRestrike + 1, MidiToMultiVoicePins::Out::kVoices + 1},
      {"CInstStreamPolyToMono", &MakePrimitive<CInstStreamPolyToMono>,
       PolyToMonoPins::In::kPoly + 1, PolyToMonoPins::Out::kSummary + 1},
      {"CInstStreamPolyToMonoMax", &MakePrimitive<CInstStreamPolyToMonoMax>,
       PolyToMonoPins::In::kPoly + 1, PolyToMonoPins::Out::kSummary + 1},
      {"CInstStreamPolyToMonoMin", &MakePrimitive<CInstStreamPolyToMonoMin>,
       PolyToMonoPins::In::kPoly + 1, PolyToMonoPins::Out::kSummary + 1},
      {"CInstStreamPolyToMonoHop", &MakePrimitive<CInstStreamPolyToMonoHop>,
       PolyToMonoPins::In::kSecond + 1, PolyToMonoPins::Out::kSummary + 1},
      {"CInstStreamPolyToMonoSelective", &MakePrimitive<CInstStreamPolyToMonoSelective>,
       PolyToMonoPins::In::kSecond + 1, PolyToMonoPins::Out::kSummary + 1},
  });
  InstallPolyHooks();
}
