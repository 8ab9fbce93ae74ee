#pragma once
// The MIDI component tests' rig: components made through the factory in a real engine, a
// recorder linked to every output of a component, a feed of values for its inputs, and MIDI sent
// into an input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/Link.h"
#include "engine/midi/MidiMessage.h"
#include "engine/runtime/TimedEventQueue.h"
#include "tests/audio/AudioEngineRig.h"
#include "tests/engine/kit/EngineTestKit.h"

class MidiRig : public AudioEngineTest {
 protected:
  explicit MidiRig(ERunMode mode = RunMode) : AudioEngineTest(mode) {}
  ~MidiRig() override { synth.reset(); }

  CInst* Make(int typeId) {
    CInst* c = CreatePrimitive(typeId, synth.get(), root, 20, 10);
    EXPECT_NE(c, nullptr) << typeId;
    return c ? Adopt(c) : nullptr;
  }
  // One input per output of the component, of the output's type, linked in order.
  CTestInst* Record(CInst* c) {
    auto* r = Adopt(new CTestInst(root, 0, 60, 10));
    for (int o = 0; o < c->GetOutputCount(); ++o) {
      r->AddIn(c->GetOutputAt(static_cast<int16_t>(o))->GetDataType());
      Link(c, o, r, o);
    }
    r->triggers.clear();
    r->midiMessages.clear();
    r->midiTriggers.clear();
    return r;
  }
  // A feed whose output k is linked to input inputs[k] of the component; its answers are set by
  // the test (ints, strings) before the component pulls.
  CTestInst* Feed(CInst* c, const std::vector<int>& inputs) {
    auto* f = Adopt(new CTestInst(root, 0, 1, 30));
    for (size_t k = 0; k < inputs.size(); ++k) {
      f->AddOut(c->GetInput(inputs[k])->GetDataType());
      Link(f, static_cast<int>(k), c, inputs[k]);
    }
    return f;
  }
  void Send(CInst* c, CMidiMessage message, int input = 0) {
    c->L2R_TriggerId2(synth->NextTriggerId(), &message, input);
  }
  void Short(CInst* c, uint8_t status, int channel, uint8_t d1, uint8_t d2, int input = 0) {
    Send(c, CMidiMessage(status, channel, d1, d2), input);
  }
  // Indices of the recorder's inputs that were triggered, in order.
  static std::vector<int> Fired(const CTestInst* r) {
    std::vector<int> fired;
    for (const auto& t : r->triggers) fired.push_back(t.index);
    return fired;
  }
  // A link as the editor makes it: the target's input hears of the change.
  void LinkNotified(CInst* source, int o, CInst* target, int i) {
    Link(source, o, target, i);
    target->GetInput(i)->OnLinksChanged();
  }
  static void Unlink(CLink* link) {
    link->Disconnect(true);
    delete link;
  }
  // Runs the real-time queue for a stretch of frames at the engine's sample rate.
  void RunFrames(int frames) {
    CSingleLock audio(&synth->GetAudioLock(), true);
    struct : IBlockRenderer {
      bool RendersStep() override { return false; }
      void RenderFrames(int, int) override {}
    } silent;
    synth->GetTimedEventQueue()->RunBlock(frames, silent);
  }
};
