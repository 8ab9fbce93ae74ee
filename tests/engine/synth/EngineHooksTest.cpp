/*
 * Checks how the engine behaves with the slots of a concern left at their defaults, replaced for a
 * scope, or filled for good. Each test makes a CSynth, drives it through its own calls and
 * compares the answers, or the ordered notes the slots leave behind. The slots are shared by the
 * whole process, so a test that changes them first sets up a CEngineHooksOverride; the engine is
 * declared after it and so is destroyed before the old slots return.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineHooks.h"
#include "engine/core/RunMode.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/TimedEventQueue.h"

// This program links the engine alone: no subsystem fills a concern, so every slot is a default.
namespace hookstest {

// A sequencer that notes what the engine asks of it, in order.
class CNotingSequencer : public IEngineSequencer {
 public:
  std::vector<std::string> calls;
};

// One list for the process, which nothing here empties; a second test that logs to it would have
// to clear it first.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// The cast is unchecked and holds only because the create slot of the same set makes a
// CNotingSequencer.
void Note(IEngineSequencer* s, const std::string& what) { static_cast<CNotingSequencer*>(s)->calls.push_back(what); }

SEngineHooks::SSequencer NotingSequencerSlots() {
  SEngineHooks::SSequencer slots;
  slots.create = [](CSynth*) -> IEngineSequencer* { return new CNotingSequencer; };
  slots.beginBlock = [](IEngineSequencer* s, int frames) { Note(s, "begin " + std::to_string(frames)); };
  slots.playTracks = [](IEngineSequencer* s) { Note(s, "play"); };
  slots.recordTracks = [](IEngineSequencer* s) { Note(s, "record"); };
  slots.endBlock = [](IEngineSequencer* s) { Note(s, "end"); };
  return slots;
}

class EngineHookSlots : public ::testing::Test {
 protected:
  EngineHookSlots() : m_saved(CTimedEventQueue::DefaultOptions()), m_runMode(RunMode) {
    // Changed in place only after m_saved has copied the options, so the destructor can put back
    // what was there.
    CTimedEventQueue::DefaultOptions().tickThread = false;
    SetRunMode(ERunMode::Editor);
  }
  ~EngineHookSlots() override {
    SetRunMode(m_runMode);
    CTimedEventQueue::DefaultOptions() = m_saved;
  }

 private:
  CTimedEventQueue::Options m_saved;
  ERunMode m_runMode;
};

TEST_F(EngineHookSlots, UnfilledConcernsAnswerWithTheirDefaults) {
  CSynth engine;
  EXPECT_EQ(engine.GetSequencer(), nullptr);
  EXPECT_EQ(engine.GetAsioOutputStage(), nullptr);
  EXPECT_EQ(engine.GetDirectSoundOutputStage(), nullptr);
  EXPECT_FALSE(engine.HaltRunawayComponent(nullptr));
  // A block without a sequencer, poly sections or a plug-in still runs.
  engine.GetAudio().ProcessAsio(nullptr, nullptr, 16, 0, 0);
  engine.NotifyDllUnloaded("gone.dll");
}

TEST_F(EngineHookSlots, TheEngineCallsTheSlotsOfAConcernAndItsDefaultsOnceTheyAreRestored) {
  {
    CEngineHooksOverride<SEngineHooks::SSequencer> sequencer(NotingSequencerSlots());
    CSynth engine;
    auto* noted = dynamic_cast<CNotingSequencer*>(engine.GetSequencer());
    ASSERT_NE(noted, nullptr);
    engine.GetAudio().ProcessAsio(nullptr, nullptr, 32, 0, 0);
    // The 32 frames given to ProcessAsio reach beginBlock unchanged, and playing comes before
    // recording.
    const std::vector<std::string> expected = {"begin 32", "play", "record", "end"};
    EXPECT_EQ(noted->calls, expected);
  }
  CSynth after;
  EXPECT_EQ(after.GetSequencer(), nullptr);
}

TEST_F(EngineHookSlots, AConcernIsFilledOnceAndAgainOnlyWithTheSameSlots) {
  // The first slots stay for the process; put the defaults back for the tests after this one.
  CEngineHooksOverride<SEngineHooks::SDllComponents> restore(EngineHooks().dllComponents);
  SEngineHooks::SDllComponents first;
  first.notifyUnloaded = [](CSynth*, const CString& name) { Log().push_back("first " + name.str()); };
  SEngineHooks::SDllComponents other;
  other.notifyUnloaded = [](CSynth*, const CString& name) { Log().push_back("other " + name.str()); };

  EXPECT_TRUE(FillEngineHooks(first));
  EXPECT_TRUE(FillEngineHooks(first));
  EXPECT_FALSE(FillEngineHooks(other));
  // Even a set of defaults counts as different, so a filled concern cannot be emptied this way.
  EXPECT_FALSE(FillEngineHooks(SEngineHooks::SDllComponents()));

  CSynth engine;
  engine.NotifyDllUnloaded("a.dll");
  // A single entry shows that the repeated fill did not double the call and the refused sets left
  // no trace.
  EXPECT_EQ(Log(), std::vector<std::string>({"first a.dll"}));
}

}  // namespace hookstest
