// Oscillators and the counter inside a poly section: every lane of every voice process keeps its
// own phase (compared with the float model of the mono tests, each lane at its voice's frequency,
// a new voice starting from phase 0 in its own lane only), while the counter's memory belongs to
// the component, so every process that runs the section's code advances the same count.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "asm/run/CodeRunner.h"
#include "asm/run/WaveTables.h"
#include "audio/primitives/InstStreamGenerator.h"
#include "audio/primitives/InstStreamOsc.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "audio/poly/PolySoundProcess.h"
#include "audio/stream/PolyStreamEndPoint.h"
#include "audio/poly/Voices.h"
#include "catalogue/PrimitiveFactory.h"
#include "tests/audio/AudioEngineRig.h"

namespace polyosc {

using F4 = std::array<float, 4>;

int32_t Trunc(float x) { return (x >= -2147483648.0f && x < 2147483648.0f) ? static_cast<int32_t>(x) : INT32_MIN; }
int32_t Nearest(float x) {
  return (x >= -2147483648.0f && x < 2147483648.0f) ? static_cast<int32_t>(std::nearbyint(x)) : INT32_MIN;
}
float Rcp(float x) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))); }

// The phase of one lane: the start phase of each frame, then the advance by half the frequency.
struct Phase {
  float ramp = 0;
  float Step(float f) {
    const float p = ramp;
    const float sum = p + f * 0.5f;
    ramp = sum - static_cast<float>(Trunc(sum));
    return p;
  }
};

float SineModel(float p) { return GetSineTableF()[Nearest(p * 65536.0f) & 65535]; }
float SawModel(float p, float f) {
  const float* table = GetSawTableF(true);
  const float r = Rcp(f);
  const int32_t row = (Trunc(r < 1023.0f ? r : 1023.0f) & 1023) << 11;
  const float pos = p * 2048.0f;
  const int32_t n = Nearest(pos);
  const float s1 = table[row + (n & 2047)], s2 = table[row + ((n + 1) & 2047)];
  return s1 + (s1 - s2) * (static_cast<float>(n) - pos);
}

// The end of a section: adds the code of what feeds its one Poly input to the section.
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
  CInstVoicesToPoly* m_head = nullptr;
};

// Poly code that passes its second input on; the first ties the section to the head.
const char* const kSecondCode = "streamin in0; streamin in1; streamout out0; movaps xmm0, in1; movaps out0, xmm0;";

class PolyOsc : public AudioEngineTest {
 protected:
  PolyOsc() : AudioEngineTest(ERunMode::Vst2Plugin) {
    WaveTableMemoryOnly = true;
    SetWaveTablesFilledInBackground(false);
  }
  ~PolyOsc() override { synth.reset(); }

  CInst* Make(int typeId) { return Adopt(CreatePrimitive(typeId, synth.get(), root, 30, 10)); }
  // Head frequency -> sine, saw; head gate and the counter -> pass-through; one end each.
  void Build() {
    ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
    head = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
    sine = Make(33);
    saw = Make(27);
    counter = Make(343);
    auto* pass = Adopt(new CTextStream(synth.get(), root, "PolyOscSecond", kSecondCode, 2, CT_Poly));
    for (CTestEnd*& end : ends) end = Adopt(new CTestEnd(synth.get(), root));
    Link(head, VoicesToPolyPins::Out::kFrequency, sine, kOscFrequencyIn);
    Link(head, VoicesToPolyPins::Out::kFrequency, saw, kOscFrequencyIn);
    Link(head, VoicesToPolyPins::Out::kGate, pass, 0);
    Link(counter, kCounterOut, pass, 1);
    Link(sine, kOscOut, ends[0], 0);
    Link(saw, kOscOut, ends[1], 0);
    Link(pass, 0, ends[2], 0);
    synth->CompileAndInitStreams();
    ASSERT_EQ(head->EndPoints().size(), 3u);
  }
  void New(int32_t voice, int note) { head->L2R_VoiceNew(0, voice, note, 100, 0, &owner, 0); }
  // The section's code run once on a process's data.
  void Run(CPolySoundProcess* p, int32_t frame) {
    const ExecutableMemory& main = head->MainCode();
    ASSERT_TRUE(CallGeneratedCode(main.Code(), static_cast<uint32_t>(main.Size()), frame, p->GetData()));
  }
  F4 Read(CPolySoundProcess* p, CConnectorIn* input) {
    F4 lanes;
    std::memcpy(lanes.data(), p->GetData() + input->GetOffset(synth->NextTriggerId()), 16);
    return lanes;
  }

  class CNoVoices : public IVoices {
   public:
    void VoiceFinished(int32_t) override {}
  } owner;
  CInstVoicesToPoly* head = nullptr;
  CInst* sine = nullptr;
  CInst* saw = nullptr;
  CInst* counter = nullptr;
  CTestEnd* ends[3] = {};
};

TEST_F(PolyOsc, EveryLaneKeepsItsPhaseAndTheCounterIsSharedByAllProcesses) {
  Build();
  const int notes[5] = {60, 64, 67, 72, 45};
  for (int v = 0; v < 4; ++v) New(v + 1, notes[v]);
  const auto& active = head->Processes().Active();
  ASSERT_EQ(active.size(), 1u);
  Phase sinePhase[2][4], sawPhase[2][4];
  float count = 0.0f;
  for (int frame = 0; frame < 40; ++frame) {
    if (frame == 25) {
      New(5, notes[4]);  // a second process; its lane 0 starts from phase 0
      ASSERT_EQ(active.size(), 2u);
    }
    for (size_t k = 0; k < active.size(); ++k) {
      CPolySoundProcess* p = active[k];
      Run(p, frame);
      const F4 freq = Read(p, sine->GetInput(kOscFrequencyIn));
      const F4 sines = Read(p, ends[0]->GetInputs()[0]), saws = Read(p, ends[1]->GetInputs()[0]);
      const F4 counts = Read(p, ends[2]->GetInputs()[0]);
      for (int lane = 0; lane < 4; ++lane) {
        if (k == 1 && lane > 0) continue;  // idle lanes of the second process
        ASSERT_EQ(sines[lane], SineModel(sinePhase[k][lane].Step(freq[lane])))
            << "process " << k << " lane " << lane << " frame " << frame;
        ASSERT_EQ(saws[lane], SawModel(sawPhase[k][lane].Step(freq[lane]), freq[lane]))
            << "process " << k << " lane " << lane << " frame " << frame;
        ASSERT_EQ(counts[lane], count) << "process " << k << " frame " << frame;
      }
      count += 1.0f;  // one advance per process that ran the code
    }
  }
  // Lanes at different notes ran at different frequencies, and the count advanced by two per
  // frame once the second process ran.
  EXPECT_NE(sinePhase[0][0].ramp, sinePhase[0][3].ramp);
  EXPECT_EQ(count, 25.0f + 2.0f * 15.0f);
  // The reset trigger zeroes the shared count for every process.
  counter->L2R_TriggerId(synth->NextTriggerId(), kCounterResetIn);
  Run(active[1], 40);
  EXPECT_EQ(Read(active[1], ends[2]->GetInputs()[0])[0], 0.0f);
  Run(active[0], 40);
  EXPECT_EQ(Read(active[0], ends[2]->GetInputs()[0])[2], 1.0f);
}

}  // namespace polyosc
