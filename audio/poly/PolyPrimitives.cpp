/*
 * Makes the poly classes available to the engine in two ways. RegisterPolyPrimitives pairs class
 * names with factory functions and pin counts, then fills the hook slots through which the engine
 * clears, sweeps, rebuilds or recompiles a section. The hooks only forward; the work is done by
 * the section and its process list.
 */
#include "audio/poly/PolyPrimitives.h"

#include "audio/poly/InstStreamEnvelope.h"
#include "audio/poly/InstStreamMonoToPoly.h"
#include "audio/poly/InstStreamPolyToMonoBase.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "audio/poly/VoiceAllocators.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineHooks.h"

namespace {
// The engine reaches poly sections only through its hook slots.
void InstallPolyHooks() {
  SEngineHooks::SPolySections slots;
  // The lambdas capture nothing and take the section as an argument, so one set of slots serves
  // all sections. A null section is ignored.
  slots.clearVoices = [](CInstVoicesToPoly* section) {
    if (section) section->Processes().Clear();
  };
  slots.collectFinishedVoices = [](CInstVoicesToPoly* section) {
    if (section) section->Processes().CollectFinishedVoices();
  };
  slots.passVoiceValue = [](CInstVoicesToPoly* section, int32_t polyOffset, float value) {
    if (!section) return;
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    // The bits are copied, not converted, because the voice data is written as raw words: 1.0f
    // arrives as 0x3F800000, not as the integer 1.
    __builtin_memcpy(&bits, &value, sizeof bits);
    section->SetValueInAllVoices(polyOffset, bits);
  };
  slots.rebuild = [](CInstVoicesToPoly* section, TriggerId stamp) {
    if (section) section->Rebuild(stamp);
  };
  slots.recompile = [](CInstVoicesToPoly* section, TriggerId stamp) {
    if (section) section->Recompile(stamp);
  };
  FillEngineHooks(slots);
}
}  // namespace

void RegisterPolyPrimitives() {
  // The two numbers are input and output pin counts. Pins count from zero, so the last pin plus
  // one is the count; kCount already is one. A pin added at the end of an enum has to be carried
  // over here.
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
