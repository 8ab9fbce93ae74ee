// Poly sections on a real engine: voice notices into lanes and processes, finishing voices, the
// per-lane initialisation, the compiled poly code run on a process's data, texts and tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeRunner.h"
#include "tests/audio/AudioEngineRig.h"
#include "audio/poly/InstStreamEnvelope.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "audio/poly/Voices.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/Symbols303To1199.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/TimedEventQueue.h"

namespace polysection {

// A poly stream component of the test's own, built from a text.
class CPolyCode : public CTextStream {
 public:
  CPolyCode(CSynth* synth, CInstCustom* parent, const char* className, const char* text, int inputs = 1)
      : CTextStream(synth, parent, className, text, inputs, CT_Poly) {}
};

// The end of a section: adds the code of what feeds its one input to the section.
class CTestEnd : public CInst, public IPolyStreamEndPoint {
 public:
  CTestEnd(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 100, 10) {
    Inputs().push_back(new CConnectorIn(this, 0, 0, 1));
    Inputs().back()->SetDataType(CT_Poly);
  }
  ~CTestEnd() override {
    if (m_head) m_head->RemoveEndPoint(this);
  }
  bool IsSelfCompiling() override { return false; }
  void AttachSection(CInstVoicesToPoly* head) override { m_head = head; }
  void DetachSection(CInstVoicesToPoly*) override { m_head = nullptr; }
  void AllocateOffsets(int32_t id, int32_t* offset) override { GetInputs()[0]->R2L_AllocateOffsets(id, offset); }
  void InitSound(int32_t id, CPolyStreamEndPoints* record) override { GetInputs()[0]->R2L_InitSound(id, record); }
  void Compile(int32_t id, int stage, uint8_t* code, int32_t* size) override {
    GetInputs()[0]->R2L_Compile(id, stage, code, size);
  }
  void L2R_GetPolyStreamEndPoints(int32_t, PolyEndPointSet* set, int) override { set->insert(this); }
  int32_t InputOffset() { return GetInputs()[0]->GetOffset(NewTriggerId()); }
  CInstVoicesToPoly* m_head = nullptr;
};

// Records every finished voice.
class CRecordingVoices : public IVoices {
 public:
  void VoiceFinished(int32_t id) override { finished.push_back(id); }
  std::vector<int32_t> finished;
};

// out0 = velocity * 2 + a count that the initialisation and every frame raise by one.
const char* const kVelocityCode =
    "streamin in0; streamout out0; float two = 2; float runs = 0; float one = 1;"
    "stage0; movaps xmm0, runs; addps xmm0, one; movaps runs, xmm0;"
    "stage2; movaps xmm0, runs; addps xmm0, one; movaps runs, xmm0;"
    "movaps xmm1, in0; mulps xmm1, two; addps xmm1, xmm0; movaps out0, xmm1;";

class PolySection : public AudioEngineTest {
 protected:
  PolySection() : AudioEngineTest(ERunMode::Vst2Plugin) {}
  // The engine goes first: its components still point at the fixture's members.
  ~PolySection() override { synth.reset(); }
  // Head (velocity output) -> velocity code -> test end, compiled with the engine.
  void BuildSection() {
    ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
    head = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
    code = Adopt(new CPolyCode(synth.get(), root, "PolyVelocityCode", kVelocityCode, 1));
    end = Adopt(new CTestEnd(synth.get(), root));
    Link(head, VoicesToPolyPins::Out::kVelocity, code, 0);
    Link(code, 0, end, 0);
    synth->CompileAndInitStreams();
    ASSERT_EQ(head->EndPoints().size(), 1u);
  }
  // The section's code run once on a process's data; the end's input value per lane.
  std::vector<float> RunSection(CPolySoundProcess* p, int32_t frame = 0) {
    const ExecutableMemory& main = head->MainCode();
    EXPECT_TRUE(CallGeneratedCode(main.Code(), static_cast<uint32_t>(main.Size()), frame, p->GetData()));
    std::vector<float> lanes(4);
    std::memcpy(lanes.data(), p->GetData() + end->InputOffset(), 16);
    return lanes;
  }
  void New(int32_t voice, int note = 60, int velocity = 127) {
    head->L2R_VoiceNew(0, voice, note, velocity, 0, &owner, 0);
  }

  CInstVoicesToPoly* head = nullptr;
  CPolyCode* code = nullptr;
  CTestEnd* end = nullptr;
  CRecordingVoices owner;
};

TEST_F(PolySection, VoicesFillLanesThenNewProcessesAndFinishedLanesAreReused) {
  BuildSection();
  CPolySoundProcessList& list = head->Processes();
  EXPECT_EQ(list.Free().size(), 4u);
  for (int v = 1; v <= 5; ++v) New(v);
  ASSERT_EQ(list.Active().size(), 2u);
  EXPECT_EQ(list.Active()[1]->GetIndex(), 1);
  EXPECT_EQ(list.Active()[1]->Channel(0).voiceId, 5);
  EXPECT_EQ(*list.DataCount(), 2);
  EXPECT_EQ(list.DataTable()[1], list.Active()[1]->GetData());

  // Voice 2 (process 0, lane 1) is released; without envelopes it finishes at the next collection.
  head->L2R_VoiceRelease(0, 2, 60, 0, 0, 0);
  list.CollectFinishedVoices();
  EXPECT_EQ(owner.finished, std::vector<int32_t>{2});
  CPolySoundProcess* first = list.Active()[0];
  EXPECT_EQ(first->Channel(1).free, 1);
  uint32_t mask;
  std::memcpy(&mask, first->GetData() + SoundDataHeader::kChannelMask + 4, 4);
  EXPECT_EQ(mask, 0u);
  New(6);
  EXPECT_EQ(first->Channel(1).voiceId, 6);
  EXPECT_EQ(list.Active().size(), 2u);

  // Notices for unknown voices change nothing; a process whose lanes all finish goes back.
  head->L2R_VoiceRelease(0, 99, 60, 0, 0, 0);
  head->L2R_VoiceRelease(0, 5, 60, 0, 0, 0);
  list.CollectFinishedVoices();
  EXPECT_EQ(list.Active().size(), 1u);
  EXPECT_EQ(list.Free().size(), 3u);  // two spares were left after two were taken, plus this one
  EXPECT_EQ(*list.DataCount(), 1);
}

TEST_F(PolySection, CodeComputesEveryLaneAndNewVoicesInitialiseOnlyTheirLane) {
  BuildSection();
  New(1, 60, 127);
  CPolySoundProcess* p = head->Processes().Active()[0];
  // Lane 0 was started on a fresh process: the init code ran once on every lane, then one frame.
  const float idle = 2.0f * (100.0f / 127.0f);  // unused lanes keep the record's velocity 100
  std::vector<float> lanes = RunSection(p);
  EXPECT_EQ(lanes, (std::vector<float>{2.0f + 2.0f, idle + 2.0f, idle + 2.0f, idle + 2.0f}));
  // A second voice: only its lane starts from the declared value and runs the init.
  New(2, 64, 0x7F + 0x100 * 3);  // only the low 8 bits of the velocity count
  lanes = RunSection(p);
  EXPECT_EQ(lanes, (std::vector<float>{2.0f + 3.0f, 2.0f + 2.0f, idle + 3.0f, idle + 3.0f}));
  EXPECT_EQ(p->Channel(1).pitch, 64);
}

TEST_F(PolySection, LaneOperationsWriteTheVoiceValues) {
  BuildSection();
  SetGlobalVoiceNumber(0.0f);
  New(7, 69, 127);
  CPolySoundProcess* p = head->Processes().Active()[0];
  auto lane = [p](int32_t offset, int k) {
    float v;
    std::memcpy(&v, p->GetData() + offset + 4 * k, 4);
    return v;
  };
  const float halfRate = synth->GetSampleRate() * 0.5f;
  EXPECT_EQ(lane(PolyVoiceData::kFrequency, 0), 440.0f / halfRate);
  EXPECT_EQ(lane(PolyVoiceData::kPitch, 0), 69.0f);
  EXPECT_EQ(lane(PolyVoiceData::kVelocity, 0), 1.0f);
  EXPECT_EQ(lane(SoundDataHeader::kTrigger, 0), 1.0f);
  EXPECT_EQ(lane(SoundDataHeader::kGlobalChannelId, 0), 1.0f);
  EXPECT_EQ(lane(PolyVoiceData::kChannelId, 3), 3.0f);

  head->L2R_VoiceAttack(0, 7, 70, 64, 2, 0);
  EXPECT_EQ(lane(SoundDataHeader::kTrigger, 0), 2.0f);
  EXPECT_EQ(lane(SoundDataHeader::kGlobalChannelId, 0), 2.0f);
  EXPECT_EQ(lane(PolyVoiceData::kTag, 0), 2.0f);
  // Update of a held voice rewrites the values without a restart.
  head->L2R_VoiceUpdate(0, 7, 72, 100, 0, 0);
  EXPECT_EQ(lane(SoundDataHeader::kTrigger, 0), 2.0f);
  EXPECT_EQ(lane(PolyVoiceData::kPitch, 0), 72.0f);
  // After the release an update restarts it.
  head->L2R_VoiceRelease(0, 7, 72, 0, 0, 0);
  uint32_t gate;
  std::memcpy(&gate, p->GetData() + SoundDataHeader::kGate, 4);
  EXPECT_EQ(gate, 0u);
  head->L2R_VoiceUpdate(0, 7, 72, 90, 0, 0);
  EXPECT_EQ(lane(SoundDataHeader::kTrigger, 0), 3.0f);
  EXPECT_EQ(lane(SoundDataHeader::kGlobalChannelId, 0), 3.0f);
  EXPECT_EQ(p->Channel(0).noteOn, 1);
}

TEST_F(PolySection, EnvelopesHoldReleasedVoicesAndTheCutSetsFastRelease) {
  // The list alone, with two envelope records on a small template.
  CPolySoundProcessList list(nullptr);
  SEnvelopeRecord plain{SoundDataHeader::kSize, SoundDataHeader::kSize + 16, 0};
  SEnvelopeRecord holding{SoundDataHeader::kSize + 32, -1, 1};
  CPolyStreamEndPoints record;
  record.AddEnvelope(&plain);
  record.AddEnvelope(&holding);
  list.Allocate(1, &record, SoundDataHeader::kSize + 48);
  CPolySoundProcess* p = list.TakeProcess(&owner);
  ASSERT_NE(p, nullptr);
  auto stage = [p](int32_t offset) {
    float v;
    std::memcpy(&v, p->GetData() + offset, 4);
    return v;
  };
  auto setStage = [p](int32_t offset, float v) { std::memcpy(p->GetData() + offset, &v, 4); };
  p->StartVoice(0, 11, 60, 100, 0);
  p->UpdateVoice(0, 60, 0, 0);  // the cut
  uint32_t fast;
  std::memcpy(&fast, p->GetData() + plain.fastReleaseOffset, 4);
  EXPECT_EQ(fast, 0xFFFFFFFFu);
  EXPECT_EQ(p->Channel(0).noteOn, 1);

  setStage(plain.stageOffset, 2.0f);
  setStage(holding.stageOffset, 1.0f);  // exactly 1.0 (just started) is left alone by the release
  p->ReleaseVoice(0);
  EXPECT_EQ(stage(plain.stageOffset), 4.0f);
  EXPECT_EQ(stage(holding.stageOffset), 1.0f);
  list.CollectFinishedVoices();  // raised to 4.0 but the hold waits for 4.5
  EXPECT_EQ(stage(holding.stageOffset), 4.0f);
  EXPECT_TRUE(owner.finished.empty());
  setStage(holding.stageOffset, 4.5f);
  list.CollectFinishedVoices();
  EXPECT_EQ(owner.finished, std::vector<int32_t>{11});
  EXPECT_TRUE(list.Active().empty());
}

TEST_F(PolySection, BeyondSixteenSpareProcessesTheRestAreDeletedAndOwnersTold) {
  CPolySoundProcessList list(nullptr);
  CPolyStreamEndPoints record;
  list.Allocate(0, &record, SoundDataHeader::kSize);
  std::vector<CPolySoundProcess*> taken;
  for (int k = 0; k < 18; ++k) {
    taken.push_back(list.TakeProcess(&owner));
    taken.back()->StartVoice(0, 100 + k, 60, 100, 0);
    taken.back()->ReleaseVoice(0);
  }
  EXPECT_EQ(taken[17]->GetIndex(), 17);
  list.CollectFinishedVoices();
  EXPECT_EQ(list.Free().size(), 16u);
  // Each voice finished once; the two deleted processes told their owner once more.
  ASSERT_EQ(owner.finished.size(), 20u);
  EXPECT_EQ(std::vector<int32_t>(owner.finished.begin() + 16, owner.finished.end()),
            (std::vector<int32_t>{116, 116, 117, 117}));
}

TEST_F(PolySection, NoteTableAndGlobalNumbers) {
  const float* table = NoteFrequencyTable();
  EXPECT_EQ(table[69], 440.0f);
  EXPECT_NEAR(table[127], 12543.85f, 0.01f);
  EXPECT_NEAR(table[57], 220.0f, 1e-3f);
  SetGlobalVoiceNumber(16500000.0f);
  EXPECT_EQ(NextGlobalVoiceNumber(), 16500001.0f);
  EXPECT_EQ(NextGlobalVoiceNumber(), 1.0f);
  EXPECT_EQ(NextGlobalVoiceNumber(), 2.0f);
}

TEST_F(PolySection, TextsAndIgnoredNotices) {
  CInstVoicesToPoly* lone = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
  EXPECT_EQ(lone->CodeSummary(), CString("No compiled yet"));
  lone->L2R_VoiceNew(0, 1, 60, 100, 0, &owner, 0);  // no end points: ignored
  EXPECT_EQ(lone->R2L_GetString(0, 0), CString("No Sound Processes"));
  EXPECT_EQ(lone->R2L_GetOffset(0, 7), SoundDataHeader::kGlobalChannelId);
  EXPECT_EQ(lone->R2L_GetOffset(0, 8), 0);

  BuildSection();
  New(3, 61, 90);
  EXPECT_EQ(head->R2L_GetString(0, 0),
            CString("Sound Processes = 1\r\n\r\n***** Process 1 : Notes = 1 ****\r\n\r\n"
                    "Channel 1 pitch=61 velocity=90 note=On tag=0 chanId=0 channel=Used "
                    "Channel 2 pitch=1 velocity=100 note=Off tag=0 chanId=1 channel=Free "
                    "Channel 3 pitch=1 velocity=100 note=Off tag=0 chanId=2 channel=Free "
                    "Channel 4 pitch=1 velocity=100 note=Off tag=0 chanId=3 channel=Free "));
  const CString summary = head->CodeSummary();
  EXPECT_EQ(summary.Find("Data Size="), 0);
  EXPECT_GT(summary.Find("***** Sample Rate ***** \r\n"), 0);
}

// One Boolean control output.
class CHoldSource : public CInst {
 public:
  CHoldSource(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 10, 40) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 1));
    Outputs().back()->SetDataType(CT_Boolean);
  }
  bool R2L_GetBoolean(TriggerId, int) override { return value; }
  bool value = false;
};

TEST_F(PolySection, EnvelopeStagesHoldAndFastRelease) {
  struct Row {
    bool hold, doneFromGate;
    float heldStage;      // the stage after two frames of a held voice
    bool endsAfterRelease;
  };
  for (Row row : {Row{false, false, 3.0f, true}, Row{true, false, 3.0f, false}, Row{true, true, 5.0f, true}}) {
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
    owner.finished.clear();
    ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
    head = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
    auto* envelope = Adopt(new CInstStreamEnvelope(481, synth.get(), root, 40, 10));
    auto* hold = Adopt(new CHoldSource(synth.get(), root));
    end = Adopt(new CTestEnd(synth.get(), root));
    hold->value = row.hold;
    Link(hold, 0, envelope, StreamEnvelopePins::In::kHold);
    if (row.doneFromGate) {
      Link(head, VoicesToPolyPins::Out::kGate, envelope, StreamEnvelopePins::In::kDone);
    } else {
      // Never done: a zero mask computed from the head, which puts the envelope in the section.
      auto* never = Adopt(new CPolyCode(synth.get(), root, "PolyNeverDone",
                                        "streamin in0; streamout out0; xorps xmm0, xmm0; movaps out0, xmm0;", 1));
      Link(head, VoicesToPolyPins::Out::kPitch, never, 0);
      Link(never, 0, envelope, StreamEnvelopePins::In::kDone);
    }
    Link(envelope, StreamEnvelopePins::Out::kStage, end, 0);
    envelope->RefreshLinks();
    synth->CompileAndInitStreams();
    ASSERT_EQ(head->Processes().Envelopes().size(), 1u);
    const SEnvelopeRecord* record = envelope->GetEnvelopeRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hold, row.hold ? 1 : 0);

    New(1);
    CPolySoundProcess* p = head->Processes().Active()[0];
    EXPECT_EQ(RunSection(p)[0], 1.0f);  // a new voice shows 1.0 for one frame
    RunSection(p);
    float stage;
    std::memcpy(&stage, p->GetData() + record->stageOffset, 4);
    EXPECT_EQ(stage, row.heldStage);
    head->L2R_VoiceRelease(0, 1, 60, 0, 0, 0);
    head->Processes().CollectFinishedVoices();
    head->Processes().CollectFinishedVoices();
    EXPECT_EQ(owner.finished.size(), row.endsAfterRelease ? 1u : 0u) << row.hold << row.doneFromGate;
  }
  // The cut: the fast-release output of the lane is all bits set from the next frame on.
  New(2);
  CPolySoundProcess* p = head->Processes().Active().back();
  head->L2R_VoiceUpdate(0, 2, 60, 0, 0, 0);
  uint32_t fast;
  std::memcpy(&fast, p->GetData() + head->Processes().Envelopes()[0]->fastReleaseOffset, 4);
  EXPECT_EQ(fast, 0xFFFFFFFFu);
}

}  // namespace polysection
