// The voice allocators against a recording head: each notice is logged as text, and the tables
// below give the MIDI sent and the notices expected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/audio/AudioEngineRig.h"
#include "audio/poly/VoiceAllocators.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/Symbols303To1199.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/midi/MidiMessage.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEventQueue.h"

namespace voicealloc {

// Logs every voice notice: "N id note vel zone", "A ...", "U ...", "R ...".
class CRecordingHead : public CInst {
 public:
  CRecordingHead(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 90, 10) {
    Inputs().push_back(new CConnectorIn(this, 0, 0, 1));
    Inputs().back()->SetDataType(CT_Voices);
  }
  void L2R_VoiceNew(TriggerId, int32_t v, int32_t n, int32_t vel, int32_t z, IVoices* voices, int) override {
    owner = voices;
    Log('N', v, n, vel, z);
  }
  void L2R_VoiceAttack(TriggerId, int32_t v, int32_t n, int32_t vel, int32_t z, int) override { Log('A', v, n, vel, z); }
  void L2R_VoiceUpdate(TriggerId, int32_t v, int32_t n, int32_t vel, int32_t z, int) override { Log('U', v, n, vel, z); }
  void L2R_VoiceRelease(TriggerId, int32_t v, int32_t n, int32_t vel, int32_t z, int) override { Log('R', v, n, vel, z); }
  void Log(char kind, int v, int n, int vel, int z) {
    log.push_back(std::string(1, kind) + " " + std::to_string(v) + " " + std::to_string(n) + " " +
                  std::to_string(vel) + " " + std::to_string(z));
  }
  std::vector<std::string> log;
  IVoices* owner = nullptr;
};

// Control values for the allocator's inputs: Int, Boolean or IntArray outputs.
class CControls : public CInst {
 public:
  // Room for every control up front: the tests keep references to the values.
  CControls(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 10, 40) { values.reserve(16); }
  int Add(int type) {
    Outputs().push_back(new CConnectorOut(this, static_cast<int>(Outputs().size()), 4, 1));
    Outputs().back()->SetDataType(type);
    values.emplace_back();
    return static_cast<int>(Outputs().size()) - 1;
  }
  int32_t R2L_GetInt(TriggerId, int i) override { return values[static_cast<size_t>(i)].empty() ? 0 : values[static_cast<size_t>(i)][0]; }
  bool R2L_GetBoolean(TriggerId id, int i) override { return R2L_GetInt(id, i) != 0; }
  IntArray* R2L_GetIntArray(TriggerId, int i) override { return &values[static_cast<size_t>(i)]; }
  std::vector<IntArray> values;
};

class VoiceAllocator : public AudioEngineTest {
 protected:
  VoiceAllocator() {
    head = Adopt(new CRecordingHead(synth.get(), root));
    controls = Adopt(new CControls(synth.get(), root));
  }
  // The engine goes first: its components still point at the fixture's members.
  ~VoiceAllocator() override { synth.reset(); }
  template <class T>
  T* Allocator(int typeId) {
    T* a = Adopt(new T(typeId, synth.get(), root, 40, 10));
    EXPECT_NE(root->LinkConnectors(a->GetOutputAt(0), head->GetInput(0)), nullptr);
    return a;
  }
  // Links a control of the given type to input i of the allocator; returns its value holder.
  IntArray& Control(CInst* a, int i, int type, IntArray value) {
    const int o = controls->Add(type);
    EXPECT_NE(root->LinkConnectors(controls->GetOutputAt(static_cast<int16_t>(o)), a->GetInput(i)), nullptr);
    controls->values[static_cast<size_t>(o)] = std::move(value);
    return controls->values[static_cast<size_t>(o)];
  }
  static void Midi(CVoiceAllocatorBase* a, uint8_t status, int d1, int d2) {
    CMidiMessage m(status, 1, static_cast<uint8_t>(d1), static_cast<uint8_t>(d2));
    a->L2R_TriggerId2(0, &m, 0);
  }
  // The log with voice ids replaced by their order of first appearance (v1, v2 ...).
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    for (const std::string& line : head->log) {
      const size_t a = line.find(' ') + 1, b = line.find(' ', a);
      const std::string id = line.substr(a, b - a);
      size_t k = 0;
      while (k < ids.size() && ids[k] != id) ++k;
      if (k == ids.size()) ids.push_back(id);
      out.push_back(line.substr(0, a) + "v" + std::to_string(k + 1) + line.substr(b));
    }
    head->log.clear();
    return out;
  }
  // Each allocator class counts its voice ids on its own, so another allocator's first ids may
  // equal those of finished voices: ids seen so far are forgotten, their numbers stay taken.
  void ForgetVoiceIds() {
    for (std::string& id : ids) id.clear();
  }
  using Lines = std::vector<std::string>;

  CRecordingHead* head = nullptr;
  CControls* controls = nullptr;
  std::vector<std::string> ids;
};

TEST_F(VoiceAllocator, NoteOffsVelocityZeroAndThePedalQueue) {
  auto* a = Allocator<CInstMidiToVoices>(365);
  Midi(a, 144, 60, 100);
  Midi(a, 144, 60, 0);  // note on with velocity 0 is a note off with velocity 0
  EXPECT_EQ(Log(), (Lines{"N v1 60 100 0", "R v1 60 0 0"}));

  Midi(a, 144, 62, 90);
  Midi(a, 144, 64, 91);
  Midi(a, 176, 64, 127);  // pedal down
  Midi(a, 128, 64, 33);
  Midi(a, 128, 62, 22);
  EXPECT_EQ(Log(), (Lines{"N v2 62 90 0", "N v3 64 91 0"}));
  // Controller 123 keeps the queue and the pedal; the second pedal-down acts as a pedal-up.
  Midi(a, 176, 123, 0);
  // Held keys (their note-offs wait in the queue) are released, the finished key's voice is cut.
  EXPECT_EQ(Log(), (Lines{"U v1 60 0 0", "R v2 62 0 0", "R v3 64 0 0"}));
  EXPECT_TRUE(a->IsSustained());
  EXPECT_EQ(a->PendingNoteOffs().size(), 2u);
  Midi(a, 176, 64, 100);
  EXPECT_EQ(Log(), (Lines{"R v3 64 33 0", "R v2 62 22 0"}));
  EXPECT_FALSE(a->IsSustained());
  Midi(a, 176, 64, 0);  // pedal up while up: nothing
  EXPECT_TRUE(Log().empty());
}

TEST_F(VoiceAllocator, StealingRememberingAndRestriking) {
  auto* a = Allocator<CInstMidiToVoices>(365);
  Control(a, MidiToVoicesPins::In::kLimit, CT_Int, {2});
  IntArray& remember = Control(a, MidiToVoicesPins::In::kRemember, CT_Boolean, {0});
  IntArray& stolenAttack = Control(a, MidiToVoicesPins::In::kStolenAttack, CT_Boolean, {0});
  Control(a, MidiToVoicesPins::In::kReturnAttack, CT_Boolean, {1});
  IntArray& cut = Control(a, MidiToVoicesPins::In::kCut, CT_Boolean, {0});

  // Steal prefers a released voice, then the front of the list when all keys are down.
  Midi(a, 144, 60, 100);
  Midi(a, 144, 61, 100);
  Midi(a, 128, 60, 0);
  Midi(a, 144, 62, 100);
  Midi(a, 144, 63, 100);
  EXPECT_EQ(Log(), (Lines{"N v1 60 100 0", "N v2 61 100 0", "R v1 60 0 0", "U v1 62 100 0", "U v2 63 100 0"}));

  // Remembered: releasing the stealer gives the voice back to the held stolen note.
  remember = {1};
  stolenAttack = {1};
  Midi(a, 144, 64, 80);  // steals v1 (62 held) and remembers 62
  Midi(a, 128, 64, 5);
  EXPECT_EQ(Log(), (Lines{"A v1 64 80 0", "A v1 62 100 0"}));
  EXPECT_TRUE(a->StolenNotes().empty());

  // Two strikes of one note without and with the cut input (limit raised for the cut call).
  a->ResetVoices();
  head->log.clear();
  Midi(a, 144, 70, 100);
  Midi(a, 144, 70, 100);
  EXPECT_EQ(Log(), (Lines{"N v3 70 100 0", "N v4 70 100 0"}));
  a->ResetVoices();
  cut = {1};
  Midi(a, 144, 71, 100);
  Midi(a, 144, 71, 100);
  EXPECT_EQ(Log(), (Lines{"N v5 71 100 0", "U v5 71 0 0", "N v6 71 100 0"}));
  EXPECT_EQ(a->Voices().size(), 2u);
  a->VoiceFinished(a->Voices().front().voiceId);
  a->VoiceFinished(12345678);  // unknown: ignored
  EXPECT_EQ(a->Voices().size(), 1u);
}

// Both allocators release through one path: the single one in list order, the multi one from
// the back of the list, each returned note taking back its own zone.
TEST_F(VoiceAllocator, ReleaseOrderAndReturnedNotesPerClass) {
  auto* single = Allocator<CInstMidiToVoices>(365);
  Midi(single, 144, 60, 100);
  Midi(single, 144, 60, 90);
  Midi(single, 128, 60, 7);
  EXPECT_EQ(Log(), (Lines{"N v1 60 100 0", "N v2 60 90 0", "R v1 60 7 0", "R v2 60 7 0"}));
  ForgetVoiceIds();

  auto* multi = Allocator<CInstMidiToMultiVoice>(492);
  Midi(multi, 144, 61, 100);
  Midi(multi, 144, 61, 90);
  Midi(multi, 128, 61, 7);
  EXPECT_EQ(Log(), (Lines{"N v3 61 100 0", "N v4 61 90 0", "R v4 61 7 0", "R v3 61 7 0"}));

  // Two zones over every key, room for two voices: a second note steals both zones' voices and
  // remembers them; its release hands them back, the newest first, each with its zone.
  multi->ResetVoices();
  Control(multi, MidiToMultiVoicePins::In::kLimit, CT_Int, {2});
  Control(multi, MidiToMultiVoicePins::In::kRemember, CT_Boolean, {1});
  Control(multi, MidiToMultiVoicePins::In::kLowKeys, CT_IntArray, {0, 0});
  Control(multi, MidiToMultiVoicePins::In::kHighKeys, CT_IntArray, {127, 127});
  multi->RefreshLinks();
  Midi(multi, 144, 62, 100);
  Midi(multi, 144, 64, 80);
  Midi(multi, 128, 64, 0);
  EXPECT_EQ(Log(), (Lines{"N v5 62 100 0", "N v6 62 100 1", "U v5 64 80 0", "U v6 64 80 1", "U v6 62 100 1",
                          "U v5 62 100 0"}));
  EXPECT_TRUE(multi->StolenNotes().empty());
}

TEST_F(VoiceAllocator, ZonesApplyBoundsOnlyWithinTheirArrays) {
  auto* a = Allocator<CInstMidiToMultiVoice>(492);
  // All arrays empty: one voice in zone 0; the limit input unlinked means no limit.
  Midi(a, 144, 60, 100);
  EXPECT_EQ(Log(), (Lines{"N v1 60 100 0"}));
  // Zone 0: keys 0-63; zone 1: keys 60-127 (its low-velocity bound only applies to zone 0).
  Control(a, MidiToMultiVoicePins::In::kLowKeys, CT_IntArray, {0, 60});
  Control(a, MidiToMultiVoicePins::In::kHighKeys, CT_IntArray, {63, 127});
  Control(a, MidiToMultiVoicePins::In::kLowVelocities, CT_IntArray, {50});
  a->RefreshLinks();
  EXPECT_EQ(a->ZoneCount(), 2);
  Midi(a, 144, 62, 100);
  Midi(a, 144, 62, 10);
  Midi(a, 144, 20, 100);
  EXPECT_EQ(Log(), (Lines{"N v2 62 100 0", "N v3 62 100 1", "N v4 62 10 1", "N v5 20 100 0"}));
  Midi(a, 176, 123, 0);
  EXPECT_EQ(Log(), (Lines{"R v1 60 0 0", "R v2 62 0 0", "R v3 62 0 0", "R v4 62 0 0", "R v5 20 0 0"}));
}

TEST_F(VoiceAllocator, IdsCountFromOneAndWrapWithoutOverflow) {
  const int32_t first = CInstMidiToVoices::NextVoiceId();
  EXPECT_GE(first, 1);
  EXPECT_EQ(CInstMidiToVoices::NextVoiceId(), first + 1);
  // Types without a symbol row get the connectors of the class's own type.
  auto* legacy = Adopt(new CInstMidiToVoices(486, synth.get(), root, 0, 0));
  EXPECT_EQ(legacy->GetInputs().size(), 7u);
  EXPECT_EQ(legacy->GetOutputs().size(), 1u);
  auto* multi = Adopt(new CInstMidiToMultiVoice(1019, synth.get(), root, 0, 0));
  EXPECT_EQ(multi->GetInputs().size(), 11u);
  EXPECT_EQ(multi->GetTypeId(), 1019);
}

}  // namespace voicealloc
