#pragma once
// A rig for the stream primitives: a real engine, feed components whose outputs the test sets
// before each frame, and a capture output stage that keeps every lane of its input after each
// frame. The primitive under test sits between them in a mono section; frames run through the
// output stage's program like any audio block.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "asm/run/WaveTables.h"
#include "audio/stream/AudioOutputStage.h"
#include "audio/stream/InstStreamBase.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEventQueue.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace streamrig {

// Up to kMaxOutputs outputs of one type (Mono or MonoDouble), each showing 32 bytes the test writes.
class CFeed : public CInstStreamBase {
 public:
  // booleans: a bit per output that is a MonoBoolean (float feeds only).
  static constexpr int kMaxOutputs = 8;
  CFeed(CSynth* synth, CInstCustom* parent, int outputs, bool isDouble, unsigned booleans = 0)
      : CInstStreamBase(0, synth, parent, 0, 0) {
    EXPECT_LE(outputs, kMaxOutputs);
    if (outputs > kMaxOutputs) outputs = kMaxOutputs;
    std::string text, name = std::string("RigFeed") + (isDouble ? "D" : "F") + std::to_string(outputs);
    for (int k = 0; k < outputs; ++k) {
      Outputs().push_back(new CConnectorOut(this, static_cast<int16_t>(k), 4, static_cast<int16_t>(2 * k + 1)));
      Outputs().back()->SetDataType(isDouble ? CT_MonoDouble : (booleans >> k) & 1 ? CT_MonoBoolean : CT_Mono);
      const std::string o = "out" + std::to_string(k), p = "p_v" + std::to_string(k);
      text += (isDouble ? "streamdoubleout " : "streamout ") + o + ";__const " + p + ";mov rax," + p +
              ";movaps xmm0,[rax];movaps " + o + (isDouble ? "[0]" : "") + ",xmm0;";
      if (isDouble) text += "movaps xmm0,[rax+16];movaps " + o + "[2],xmm0;";
    }
    if (!UseCachedCode(name.c_str())) SetCode(name.c_str(), text.c_str());
    for (int k = 0; k < outputs; ++k) BindField(("p_v" + std::to_string(k)).c_str(), values[k]);
  }
  template <class T>
  void Set(int k, const std::array<T, 4>& lanes) {
    ASSERT_TRUE(k >= 0 && k < kMaxOutputs);
    std::memset(values[k], 0, 32);
    std::memcpy(values[k], lanes.data(), 4 * sizeof(T));
  }
  alignas(16) uint8_t values[kMaxOutputs][32] = {};
};

// An output stage with one input of the given type; after each frame it keeps its value (16 or 32
// bytes).
class CCapture : public CTestInst, public CAudioOutputStage {
 public:
  CCapture(CInstCustom* parent, int type) : CTestInst(parent) { AddIn(type); }
  CInst* GetInst() override { return this; }
  void StoreFrame(int, int) override {
    const int32_t offset = GetInput(0)->GetOffset(GetSynth()->NextTriggerId());
    std::array<uint8_t, 32> frame{};
    // A float stream value is 16 bytes, a double one 32: never read past the value.
    const size_t size = static_cast<size_t>(CInstStreamBase::GetStreamValueSize(GetInput(0)->GetDataType()));
    std::memcpy(frame.data(), CAudioOutputStage::GetSoundProcess()->GetData() + offset, size);
    if (!keepAll && !frames.empty()) frames.back() = frame;
    else frames.push_back(frame);
  }
  template <class T>
  std::array<T, 4> Last() const {
    std::array<T, 4> lanes;
    std::memcpy(lanes.data(), frames.back().data(), 4 * sizeof(T));
    return lanes;
  }
  // Lane values of lane k over every frame kept.
  template <class T>
  std::vector<T> Lane(int k) const {
    std::vector<T> values;
    for (const auto& frame : frames) {
      T v;
      std::memcpy(&v, frame.data() + k * sizeof(T), sizeof(T));
      values.push_back(v);
    }
    return values;
  }
  std::vector<std::array<uint8_t, 32>> frames;
  bool keepAll = true;  // false: only the last frame is kept
};

class Rig {
 public:
  explicit Rig(float sampleRate = 44100.0f) {
    WaveTableMemoryOnly = true;
    SetWaveTablesFilledInBackground(false);
    synth = std::make_unique<CSynth>();
    synth->SetSampleRateValue(sampleRate);
    root = synth->GetRootModule();
  }
  template <class T>
  T* Adopt(T* child) {
    root->GetContents()->AddChild(child);
    return child;
  }
  // A primitive of the type id from the factory, inserted into the root.
  CInst* Make(int typeId) {
    CInst* inst = CreatePrimitive(typeId, synth.get(), root, 10, 10);
    if (inst) Adopt(inst);
    return inst;
  }
  void Link(CInst* source, int o, CInst* target, int i) {
    ASSERT_NE(root->LinkConnectors(source->GetOutputAt(static_cast<int16_t>(o)), target->GetInput(i)), nullptr);
  }
  // feed -> primitive (inputs 0..n-1) -> capture; returns the capture stage, compiled.
  CCapture* Chain(CInst* prim, int inputs, bool doubleIn, int captureType, unsigned booleans = 0) {
    feed = Adopt(new CFeed(synth.get(), root, inputs, doubleIn, booleans));
    for (int k = 0; k < inputs; ++k) Link(feed, k, prim, k);
    CCapture* capture = Adopt(new CCapture(root, captureType));
    Link(prim, 0, capture, 0);
    capture->CompileAndInit();
    return capture;
  }

  CTimedEventQueue::Options saved = Quiet();
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
  CFeed* feed = nullptr;

  ~Rig() {
    synth.reset();
    CTimedEventQueue::DefaultOptions() = saved;
  }

 private:
  static CTimedEventQueue::Options Quiet() {
    CTimedEventQueue::Options old = CTimedEventQueue::DefaultOptions();
    CTimedEventQueue::DefaultOptions().tickThread = false;
    return old;
  }
};

// Bits of a float or double lane, for bit-exact comparison (NaNs compared as NaN).
template <class T>
bool SameValue(T a, T b) {
  if (a != a && b != b) return true;
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Disassembles x86_64 bytes with GNU objdump (Intel syntax); empty on failure.
std::string Objdump(const std::vector<uint8_t>& code, const std::string& tag);

}  // namespace streamrig
