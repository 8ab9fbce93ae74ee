/*
 * Tests components that turn engine events into triggers and values: goal progress, key presses,
 * host MIDI, closing, loading and duplicating. The fixture makes an engine on a virtual clock
 * without a tick thread, creates components through the primitive factory and links Probes to
 * their pins. A test then calls the engine as its host or window would and reads the Probe's
 * counters or pulls values from the component's outputs. Several tests also detach, reattach or
 * delete a component to show that the engine's lists follow. The last test needs no engine and
 * checks the shortcut letters of primitives.
 */
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/Symbols303To1199.h"
#include "engine/support/PrimitiveShortcuts.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/EnginePrimitives.h"
#include "engine/synth/InstGoalProgress.h"
#include "engine/synth/InstKeyEvent.h"
#include "engine/synth/InstLifecycleEvents.h"
#include "engine/synth/InstMidiVstInput.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/runtime/TeachingGoals.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "tests/engine/synth/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A source of one value of a type and a counter of what reaches its input.
class Probe : public CInst {
 public:
  // The one type goes to both pins, so the same class can feed a Boolean input or listen to an
  // Int, Trigger or MIDI output.
  Probe(CInstCustom* parent, int type) : CInst(0, nullptr, parent, 0, 0) {
    auto* out = new CConnectorOut(this, 0, 4, 2);
    out->SetDataType(type);
    Outputs().push_back(out);
    auto* in = new CConnectorIn(this, 0, 0, 2);
    in->SetDataType(type);
    Inputs().push_back(in);
  }
  // Values are pulled: changing flag tells nobody, so a test must follow it with a trigger or
  // RefreshLinks on the component that reads it.
  bool R2L_GetBoolean(TriggerId, int) override { return flag; }
  void L2R_TriggerId(TriggerId, int) override { ++triggers; }
  void L2R_TriggerId2(TriggerId, CMidiMessage* message, int) override {
    // Kept as a copy, so the list does not depend on how long the sender's message lives.
    if (message) messages.push_back(*message);
  }
  bool flag = false;
  int triggers = 0;
  std::vector<CMidiMessage> messages;
};

// Stands in for a goal component behind a cast pointer; there is no real CInstAllTeachingGoal
// there, so its fields may be reached only through the FakeGoalReader.
struct FakeGoal {
  CString label;
  bool reached = false;
  int32_t seconds = 0;
};

class FakeGoalReader : public ITeachingGoalReader {
 public:
  // Installs itself for its own lifetime and hands the place back to the previous reader, so it
  // must be declared before goals are added and outlive their removal.
  FakeGoalReader() { m_previous = SetTeachingGoalReader(this); }
  ~FakeGoalReader() override { SetTeachingGoalReader(m_previous); }
  static FakeGoal* Of(CInstAllTeachingGoal* goal) { return reinterpret_cast<FakeGoal*>(goal); }
  CString GetGoalLabel(CInstAllTeachingGoal* goal) override { return Of(goal)->label; }
  bool IsGoalReached(CInstAllTeachingGoal* goal) override { return Of(goal)->reached; }
  int32_t GetGoalSeconds(CInstAllTeachingGoal* goal) override { return Of(goal)->seconds; }
  // Only the reached mark is cleared; label and seconds stay as they were.
  void ClearGoal(CInstAllTeachingGoal* goal) override { Of(goal)->reached = false; }

 private:
  ITeachingGoalReader* m_previous;
};

CInstAllTeachingGoal* AsGoal(FakeGoal* goal) { return reinterpret_cast<CInstAllTeachingGoal*>(goal); }

class EventPrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = CTimedEventQueue::DefaultOptions();
    // Set before the engine is made, so that it starts with the virtual clock and no tick thread.
    CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
    RegisterUpperPrimitiveSymbols();
    RegisterEnginePrimitives();
    engine = std::make_unique<CSynth>();
    root = engine->GetRootModule();
  }
  void TearDown() override {
    // The engine goes first, while the clock and the changed options it was made with are still in
    // place.
    engine.reset();
    CTimedEventQueue::DefaultOptions() = m_saved;
  }
  // Going through the factory also proves that the type id is registered to the class the test
  // expects.
  template <typename T>
  T* Make(int typeId) {
    CInst* inst = CreatePrimitive(typeId, engine.get(), root, 5, 5);
    auto* typed = dynamic_cast<T*>(inst);
    EXPECT_NE(typed, nullptr) << typeId;
    return Add(root, typed);
  }
  Probe* ProbeOn(CConnectorOut* out, int type) {
    auto* probe = Add(root, new Probe(root, type));
    Connect(root, out, probe->GetInputAt(0));
    probe->triggers = 0;  // the new link's own trigger
    return probe;
  }

  CVirtualClock clock;
  std::unique_ptr<CSynth> engine;
  CInstCustom* root = nullptr;

 private:
  CTimedEventQueue::Options m_saved;
};

TEST_F(EventPrimitivesTest, TheNewestGoalProgressComponentAloneIsUpdated) {
  FakeGoalReader reader;
  // An empty label is shown as Goal plus its position from one, hence Goal1 and Goal3. 3725
  // seconds are 3600 + 120 + 5, shown as 01:02:05. The first goal is not reached, so its line has
  // no time.
  FakeGoal goals[3] = {{"", false, 0}, {"Open the lid", true, 3725}, {"", true, 59}};
  auto* older = Make<CInstGoalProgress>(1072);
  auto* newer = Make<CInstGoalProgress>(1072);
  Probe* counts = ProbeOn(newer->GetOutputAt(GoalProgressPins::Out::kCompletedCount), CT_Int);
  for (FakeGoal& goal : goals) engine->AddTeachingGoal(AsGoal(&goal));
  EXPECT_EQ(newer->GetGoalCount(), 3);
  EXPECT_EQ(newer->GetCompletedCount(), 2);
  EXPECT_EQ(older->GetGoalCount(), 0);
  // Each added goal triggers the output once, even the first, which leaves the completed count at
  // 0.
  EXPECT_EQ(counts->triggers, 3);
  EXPECT_EQ(newer->R2L_GetString(0, GoalProgressPins::Out::kTexts),
            "Goal1\r\nOpen the lid, Completed in 01:02:05\r\nGoal3, Completed in 00:00:59");
  EXPECT_EQ(newer->R2L_GetInt(0, GoalProgressPins::Out::kGoalCount), 3);
  EXPECT_EQ(newer->R2L_GetInt(0, 7), 0);

  // A trigger resets every goal and shows the counts.
  newer->L2R_TriggerId(1, GoalProgressPins::In::kReset);
  EXPECT_FALSE(goals[1].reached);
  EXPECT_EQ(newer->GetCompletedCount(), 0);
  EXPECT_EQ(counts->triggers, 4);

  // Removing the newer leaves the engine without one; removing the older one does not disturb it.
  newer->DetachLinks();
  goals[0].reached = true;
  engine->UpdateGoalProgress();
  EXPECT_EQ(newer->GetCompletedCount(), 0);
  // The older component does not take over when the newer one is detached; it has to be attached
  // again for that.
  EXPECT_EQ(older->GetGoalCount(), 0);
  older->ReattachLinks();
  engine->UpdateGoalProgress();
  // Only goals[0] counts: the reset cleared the other two, and this one was marked afterwards.
  EXPECT_EQ(older->GetCompletedCount(), 1);
  newer->ReattachLinks();
  older->DetachLinks();
  engine->UpdateGoalProgress();
  EXPECT_EQ(newer->GetCompletedCount(), 1);
  // The goals live on this function's stack while the engine lasts until TearDown, so they must be
  // taken out here.
  for (FakeGoal& goal : goals) engine->RemoveTeachingGoal(AsGoal(&goal));
}

TEST_F(EventPrimitivesTest, KeyComponentsFollowTheirEnableInput) {
  auto* down = Make<CInstKeyDown>(210);
  auto* up = Make<CInstKeyUp>(211);
  Probe* enableDown = Add(root, new Probe(root, CT_Boolean));
  Probe* enableUp = Add(root, new Probe(root, CT_Boolean));
  Connect(root, enableDown->GetOutputAt(0), down->GetInputAt(KeyEventPins::In::kEnable));
  Connect(root, enableUp->GetOutputAt(0), up->GetInputAt(KeyEventPins::In::kEnable));
  Probe* flags = ProbeOn(down->GetOutputAt(KeyEventPins::Out::kFlags), CT_Int);

  down->RefreshLinks();  // input false: not listed
  engine->SendKeyToKeyComponents(true, 'A', 1, 0x1E);
  EXPECT_EQ(flags->triggers, 0);
  EXPECT_TRUE(engine->GetKeyDownListeners().empty());

  enableDown->flag = true;
  down->L2R_TriggerId(1, KeyEventPins::In::kEnable);
  down->L2R_TriggerId(2, KeyEventPins::In::kEnable);
  // Two triggers with the input true still leave one entry, so a key press is not delivered twice.
  EXPECT_EQ(engine->GetKeyDownListeners().size(), 1u);
  enableUp->flag = true;
  // Refreshing the links reads the enable input just as a trigger on it does.
  up->RefreshLinks();
  EXPECT_EQ(engine->GetKeyUpListeners().size(), 1u);

  // A held key repeats with the previous-state bit.
  engine->SendKeyToKeyComponents(true, 'A', 1, 0x1E);
  // 0x401E is 0x1E with bit 14 (0x4000) added; the flags come out unchanged, and the repeat
  // triggers the output like the first press.
  engine->SendKeyToKeyComponents(true, 'A', 1, 0x401E);
  EXPECT_EQ(flags->triggers, 2);
  EXPECT_EQ(down->R2L_GetInt(0, KeyEventPins::Out::kKeyCode), 'A');
  EXPECT_EQ(down->R2L_GetInt(0, KeyEventPins::Out::kRepeatCount), 1);
  EXPECT_EQ(down->R2L_GetInt(0, KeyEventPins::Out::kFlags), 0x401E);
  engine->SendKeyToKeyComponents(false, 'B', 1, 0xC030);
  EXPECT_EQ(up->R2L_GetInt(0, KeyEventPins::Out::kKeyCode), 'B');
  // The release of B went to the key-up component alone, so this one still holds A.
  EXPECT_EQ(down->R2L_GetInt(0, KeyEventPins::Out::kKeyCode), 'A');

  // Disabled again: off the list. Destroyed: off the list.
  enableDown->flag = false;
  down->L2R_TriggerId(3, KeyEventPins::In::kEnable);
  EXPECT_TRUE(engine->GetKeyDownListeners().empty());
  // Taken out of its parent before the delete, so the module keeps no pointer to it.
  root->GetContents()->RemoveChild(up);
  delete up;
  EXPECT_TRUE(engine->GetKeyUpListeners().empty());
}

TEST_F(EventPrimitivesTest, HostMidiReachesTheOutputThroughTheEventQueue) {
  auto* input = Make<CInstMidiVstInput>(6);
  Probe* sink = ProbeOn(input->GetOutputAt(VstMidiInputPins::Out::kMidi), CT_Midi);
  engine->GetMidiPorts().SetVstMidiInput(input);
  CMidiMessage note(0x90, 1, 60, 100);
  engine->ReceiveVstMidi(&note);
  EXPECT_TRUE(sink->messages.empty());  // never directly from the host's call
  // The temporary lasts to the end of this statement: it attaches a silent output, runs one block
  // of 64 frames and detaches again.
  CHostBlocks(*engine).Run(64);
  ASSERT_EQ(sink->messages.size(), 1u);
  EXPECT_EQ(sink->messages[0], note);

  root->GetContents()->RemoveChild(input);
  delete input;
  // Nothing here resets the port; it forgets the component as that goes away.
  EXPECT_FALSE(engine->GetMidiPorts().HasVstMidiInput());
}

TEST_F(EventPrimitivesTest, AboutToCloseHoldsTheCloseUntilReleased) {
  auto* close = Make<CInstAboutToClose>(1068);
  Probe* hold = Add(root, new Probe(root, CT_Boolean));
  Connect(root, hold->GetOutputAt(0), close->GetInputAt(AboutToClosePins::In::kHold));
  Probe* closing = ProbeOn(close->GetOutputAt(AboutToClosePins::Out::kClosing), CT_Trigger);

  EXPECT_TRUE(WaitForCloseRelease(engine.get(), nullptr));  // input false: goes on at once
  EXPECT_EQ(closing->triggers, 1);

  hold->flag = true;
  // Static so that the lambda below can use them without a capture. They keep their values between
  // runs, which is why both are assigned again before use.
  static CInstAboutToClose* released;
  static int pumps;
  released = close;
  pumps = 0;
  // The main thread's work runs while the close waits; the third pass triggers the release.
  auto pump = [] {
    if (++pumps == 3) released->L2R_TriggerId(9, AboutToClosePins::In::kRelease);
  };
  EXPECT_TRUE(WaitForCloseRelease(engine.get(), pump));
  EXPECT_EQ(pumps, 3);
  // Each wait triggers the closing output once, however many passes it takes: one from the first
  // call and one from this.
  EXPECT_EQ(closing->triggers, 2);

  // A schematic that never releases cannot hang the close.
  twtest::DebugCapture debug;
  // The hold input is still true and no pump is given to trigger the release, so the wait ends at
  // its limit of 30 and answers false.
  EXPECT_FALSE(WaitForCloseRelease(engine.get(), nullptr, 30));
  EXPECT_NE(debug.Text().find("did not release"), std::string::npos);

  close->DetachLinks();
  EXPECT_TRUE(engine->GetAboutToCloseListeners().empty());
  close->ReattachLinks();
  EXPECT_EQ(engine->GetAboutToCloseListeners().size(), 1u);
}

TEST_F(EventPrimitivesTest, AfterLoadAndAfterDuplicateFire) {
  auto* load = Make<CInstAfterLoad>(258);
  Probe* loaded = ProbeOn(load->GetOutputAt(AfterLoadPins::Out::kLoaded), CT_Trigger);
  engine->NotifyAfterLoad();
  EXPECT_EQ(loaded->triggers, 1);
  load->DetachLinks();
  engine->NotifyAfterLoad();
  EXPECT_EQ(loaded->triggers, 1);
  load->ReattachLinks();
  // Without this the count would include the trigger that came from reattaching.
  loaded->triggers = 0;  // the restored link's own trigger
  engine->NotifyAfterLoad();
  EXPECT_EQ(loaded->triggers, 1);

  auto* duplicate = Make<CInstAfterDuplicate>(551);
  Probe* made = ProbeOn(duplicate->GetOutputAt(AfterDuplicatePins::Out::kDuplicated), CT_Trigger);
  // No engine call is needed here: refreshing the links is what makes this component fire.
  duplicate->RefreshLinks();
  EXPECT_EQ(made->triggers, 1);
}

TEST(PrimitiveShortcutsTest, LettersAndKeyCodes) {
  const struct {
    int typeId;
    char letter;
  } table[] = {{1, 'M'},   {11, 'F'},  {17, 'Z'},  {22, 'Q'},  {29, 'D'},   {88, 'S'},   {138, 'I'},  {139, 'O'},
               {154, 'C'}, {236, 'A'}, {401, 'T'}, {402, 'R'}, {406, 'B'},  {1110, 'E'}, {1191, 'G'}, {1192, 'P'}};
  for (const auto& row : table) {
    EXPECT_EQ(GetPrimitiveShortcutKey(row.typeId), row.letter) << row.typeId;
    // Looking up both ways shows that no two types in the table share a letter.
    EXPECT_EQ(GetPrimitiveForShortcutKey(row.letter), row.typeId) << row.letter;
  }
  EXPECT_EQ(GetPrimitiveShortcutKey(2), 0);
  // These ten letters and the sixteen in the table make up the whole alphabet. A letter without a
  // type gives -1, while a type without a letter gives 0.
  for (char unused : {'H', 'J', 'K', 'L', 'N', 'U', 'V', 'W', 'X', 'Y'}) EXPECT_EQ(GetPrimitiveForShortcutKey(unused), -1);
  // 0x14D cut to its low byte is 0x4D, the letter M, which belongs to type 1.
  EXPECT_EQ(GetPrimitiveForShortcutKey(0x14D), 1);  // only the low byte counts
  EXPECT_EQ(GetPrimitiveForShortcutKey('m'), -1);   // key codes are the upper-case letters
}

}  // namespace
