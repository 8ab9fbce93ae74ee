// Audio components on an engine that offers no audio or MIDI port services (the engine stand-in
// returns none): they behave as without an engine for everything audio and never reach past it.
#include <gtest/gtest.h>

#include <memory>

#include "audio/midi/InstMidiPorts.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineAudio.h"
#include "engine/midi/MidiMessage.h"
#include "engine/modules/InstCustom.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace audio_services_absent_test {

class AudioServicesAbsent : public ::testing::Test {
 protected:
  ~AudioServicesAbsent() override { delete root; }

  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
};

TEST_F(AudioServicesAbsent, TheStandInOffersNone) {
  EXPECT_EQ(synth.GetAudioServices(), nullptr);
  EXPECT_EQ(synth.GetMidiPortServices(), nullptr);
  EXPECT_EQ(GetEngineAudio(nullptr), nullptr);
  EXPECT_EQ(GetEngineMidiPorts(nullptr), nullptr);
}

// Each component goes through its life and its relinks, and is deleted with the module; those that register with the engine's
// audio (stream sections, poly sections, ports) find no service and carry on.
TEST_F(AudioServicesAbsent, ComponentsLiveAndLeaveWithoutThem) {
  // Plug-in audio in and out, plug-in MIDI out, captures, the MIDI output port by index and
  // selector, voice allocators.
  for (int typeId : {207, 332, 331, 553, 227, 513, 330, 486, 1019}) {
    SCOPED_TRACE(typeId);
    CInst* c = CreatePrimitive(typeId, synth.AsSynth(), root, 40, 10);
    ASSERT_NE(c, nullptr);
    Add(root, c);
    c->OnInsert();
    c->RefreshLinks();
    c->L2R_ReLink(synth.NextTriggerId(), 0);
    CMidiMessage note(0x90, 1, 60, 100);
    if (c->GetInputCount() > 0 && c->GetInput(0)->GetDataType() == CT_Midi)
      c->L2R_TriggerId2(synth.NextTriggerId(), &note, 0);
    c->DetachLinks();
    c->ReattachLinks();
    c->OnRemove();
  }
  // The module deletes them with itself.
}

TEST_F(AudioServicesAbsent, APortByIndexTakesNoPort) {
  auto* out = static_cast<CInstMidiOutSelect*>(CreatePrimitive(513, synth.AsSynth(), root, 40, 10));
  ASSERT_NE(out, nullptr);
  Add(root, out);
  out->SelectMidiPort(0);
  EXPECT_EQ(out->GetCurrentPort(), -1);
}

TEST_F(AudioServicesAbsent, APolySectionNeitherRegistersNorBuilds) {
  auto* section = Add(root, new CInstVoicesToPoly(610, synth.AsSynth(), root, 10, 10));
  section->Rebuild(synth.NextTriggerId());
  section->Recompile(synth.NextTriggerId());
  EXPECT_EQ(section->GetDataSize(), 0);
  EXPECT_FALSE(synth.IsCompilingPoly());
  section->OnRemove();
  section->OnInsert();
}

}  // namespace audio_services_absent_test
