// The host-facing components in a real engine: delay compensation, host information, editor
// open and host is playing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/component/RuntimeContext.h"
#include "engine/modules/SchematicContents.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/synth/Synth.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/Locks.h"
#include "plugin/vst2/HostFacingPrimitives.h"
#include "plugin/vst2/HostInfo.h"
#include "engine/runtime/VstPlugin.h"

namespace {

// A component of type 240 (one Float input, one Float output): answers its value as Float, Int
// and String, and counts the triggers that reach its input.
class Probe : public CInst {
 public:
  // The parent is only passed on here; a probe joins the root module's contents through Add.
  Probe(CSynth* synth, CInstCustom* parent) : CInst(240, synth, parent, 0, 0) {}
  // The same integer backs the Float and Int answers, so a test sets one field whichever type the
  // connected input asks for.
  float R2L_GetFloat(TriggerId, int) override { return static_cast<float>(value); }
  int32_t R2L_GetInt(TriggerId, int) override { return value; }
  CString R2L_GetString(TriggerId, int) override { return text; }
  // The trigger stops here and is not passed on, so the count shows exactly what the component
  // under test sent; the id is kept to check that it was forwarded unchanged.
  void L2R_TriggerId(TriggerId id, int) override {
    ++triggers;
    last = id;
  }
  int32_t value = 0;
  CString text;
  int triggers = 0;
  TriggerId last = -1;
};

// Keeps each reported delay in call order, so a test can tell no report from a repeated one; the
// other host calls are discarded.
struct RecordingPlugin : IVstPlugin {
  void ParameterEdit(int32_t, bool) override {}
  void SetParameterAutomated(int32_t, float) override {}
  void SendMidiEvent(const CMidiMessage&) override {}
  void SetInitialDelay(int32_t samples) override { delays.push_back(samples); }
  std::vector<int32_t> delays;
};

class HostFacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Host information is set without naming an engine, so it is shared between tests and has to
    // be cleared before the components are created.
    ResetHostInfo();
    root = engine.GetRootModule();
    engine.SetPlugin(&plugin);
  }
  void TearDown() override {
    SetRunMode(ERunMode::Editor);
    ResetHostInfo();
    // Members are destroyed in reverse order, so plugin goes before engine; the engine must drop
    // its pointer first.
    engine.SetPlugin(nullptr);
  }
  // Puts the component in the root module's contents and returns it with its concrete type, so
  // tests can call members that CInst lacks. Tests do not delete what they add.
  template <typename T>
  T* Add(T* inst) {
    root->GetContents()->AddChild(inst);
    return inst;
  }
  Probe* AddProbe() { return Add(new Probe(&engine, root)); }
  CSynth engine;
  CInstCustom* root = nullptr;
  RecordingPlugin plugin;
};

TEST_F(HostFacingTest, DelayCompensationReportsTheTriggeredDelayOnlyInThePlugin) {
  auto* delay = Add(new CInstVSTDelayCompensation(453, &engine, root, 5, 5));
  Probe* source = AddProbe();
  root->LinkConnectors(source->GetOutputAt(0), delay->GetInput(0));
  source->value = 100;
  // With no trigger so far, each call reads the input afresh: 100, then 200 once the source
  // changes.
  EXPECT_EQ(delay->GetDelay(), 100);
  source->value = 200;
  EXPECT_EQ(delay->GetDelay(), 200);  // asked again while not triggered

  SetRunMode(ERunMode::Editor);
  source->value = 512;
  delay->L2R_TriggerId(engine.NextTriggerId(), 0);
  EXPECT_TRUE(plugin.delays.empty());
  SetRunMode(ERunMode::Vst2Plugin);
  delay->L2R_TriggerId(engine.NextTriggerId(), 0);
  // A single entry shows that the trigger in editor mode was dropped, not saved up for the switch
  // to plug-in mode.
  EXPECT_EQ(plugin.delays, std::vector<int32_t>{512});
  source->value = 7;
  EXPECT_EQ(delay->GetDelay(), 512);  // known now
}

TEST_F(HostFacingTest, HostInformationPassesItsInputsUntilTheHostIsKnown) {
  auto* info = Add(new CInstVstHostInfo(1117, &engine, root, 5, 5));
  Probe* product = AddProbe();
  Probe* watcher = AddProbe();
  product->value = 5;
  root->LinkConnectors(product->GetOutputAt(0), info->GetInput(1));
  root->LinkConnectors(info->GetOutputAt(1), watcher->GetInput(0));
  const TriggerId id = engine.NextTriggerId();
  info->L2R_TriggerId(id, 1);
  EXPECT_EQ(watcher->triggers, 1);
  EXPECT_EQ(watcher->last, id);
  // The probe's text is empty, so this string is not taken from it; the next check ties it to what
  // the input connector itself answers.
  EXPECT_FALSE(info->R2L_GetString(id, 1).IsEmpty());
  EXPECT_EQ(info->R2L_GetString(id, 1), info->GetInput(1)->GetString(id));  // the input stands in

  // The arguments run product, vendor, version, while the outputs run vendor (0), product (1),
  // version (2).
  SetHostInfo("Host Product", "Host Vendor", 42);
  EXPECT_EQ(watcher->triggers, 2);  // fired by the host's values
  EXPECT_EQ(info->R2L_GetString(0, 0), CString("Host Vendor"));
  EXPECT_EQ(info->R2L_GetString(0, 1), CString("Host Product"));
  EXPECT_EQ(info->R2L_GetInt(0, 2), 42);
  // The vendor output holds text, and asking it for an integer gives 0.
  EXPECT_EQ(info->R2L_GetInt(0, 0), 0);
  info->L2R_TriggerId(engine.NextTriggerId(), 1);  // ignored once known
  EXPECT_EQ(watcher->triggers, 2);
  info->OnInsert();  // already listed: still fired once per change
  // Only the version differs, which is enough to count as a change. A component listed twice would
  // take the count from 2 to 4 instead of 3.
  SetHostInfo("Host Product", "Host Vendor", 43);
  EXPECT_EQ(watcher->triggers, 3);
}

TEST_F(HostFacingTest, EditorOpenFiresOncePerChange) {
  auto* editor = Add(new CInstVSTEditorOpen(476, &engine, root, 5, 5));
  Probe* watcher = AddProbe();
  root->LinkConnectors(editor->GetOutputAt(0), watcher->GetInput(0));
  // The starting state is read, not assumed, so the first call below is a real change and the
  // second a repeat.
  const bool before = editor->R2L_GetBoolean(0, 0);
  SetEditorOpen(&engine, !before);
  SetEditorOpen(&engine, !before);
  EXPECT_EQ(watcher->triggers, 1);
  EXPECT_EQ(editor->R2L_GetBoolean(0, 0), !before);
  // A change reported for no engine must not reach this engine's component, even though the value
  // differs from the last one set.
  SetEditorOpen(nullptr, before);
  EXPECT_EQ(watcher->triggers, 1);
}

TEST_F(HostFacingTest, IsPlayingFiresOnTheTickAfterAChangeAndHoldsAllSoundOffAfterAStop) {
  auto* playing = Add(new CInstIsPlayingBool(475, &engine, root, 5, 5));
  Probe* changed = AddProbe();
  Probe* soundOff = AddProbe();
  root->LinkConnectors(playing->GetOutputAt(0), changed->GetInput(0));
  root->LinkConnectors(playing->GetOutputAt(2), soundOff->GetInput(0));
  // Before any stop was seen, an all-sound-off fires output 2.
  engine.GetRuntimeContext()->NotifyPlayStateListeners();
  EXPECT_EQ(soundOff->triggers, 1);

  // The state can be read at once, but the trigger waits for OnTick; the second tick finds nothing
  // new, so the count stays at 1.
  engine.GetRuntimeContext()->SetHostPlaying(true);
  EXPECT_TRUE(playing->R2L_GetBoolean(0, 0));
  playing->OnTick();
  playing->OnTick();
  EXPECT_EQ(changed->triggers, 1);
  engine.GetRuntimeContext()->SetHostPlaying(false);
  playing->OnTick();
  EXPECT_EQ(changed->triggers, 2);
  // Within 100 ms of the stop: no all-sound-off trigger.
  engine.GetRuntimeContext()->NotifyPlayStateListeners();
  EXPECT_EQ(soundOff->triggers, 1);
  // The sleep lasts at least 120 ms, which puts the next notification past the 100 ms hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  engine.GetRuntimeContext()->NotifyPlayStateListeners();
  EXPECT_EQ(soundOff->triggers, 2);
}

// The host's audio thread reports play-state changes and all-sound-offs while the UI thread ticks
// the component under the engine's mutex: the change is handed over, and once it is taken no
// tick fires again.
TEST_F(HostFacingTest, IsPlayingTakesChangesFromTheAudioThreadWhileItTicks) {
  auto* playing = Add(new CInstIsPlayingBool(475, &engine, root, 5, 5));
  Probe* changed = AddProbe();
  root->LinkConnectors(playing->GetOutputAt(0), changed->GetInput(0));
  std::atomic<bool> done{false};
  // The loop ends on k = 1999, an odd number, so the last state reported is not playing.
  std::thread audio([&] {
    for (int k = 0; k < 2000; ++k) {
      engine.GetRuntimeContext()->SetHostPlaying(k % 2 == 0);
      engine.GetRuntimeContext()->NotifyPlayStateListeners();
    }
    // Set after the last change, so the ticking loop overlaps the whole run of changes.
    done = true;
  });
  while (!done.load()) {
    // The lock is taken anew on every pass and released at its end, so the mutex is not held
    // across the whole loop.
    CSingleLock hold(&engine.GetEngineMutex(), true);
    playing->OnTick();
  }
  audio.join();
  // A change may land after the loop's last tick; with the audio thread joined, this tick collects
  // it and the count can settle.
  playing->OnTick();
  const int after = changed->triggers;
  // How many changes fall between two ticks depends on scheduling, so only a lower bound can be
  // checked.
  EXPECT_GE(after, 1);
  playing->OnTick();
  EXPECT_EQ(changed->triggers, after) << "a change fires once";
}

TEST_F(HostFacingTest, FactoryCreatesTheFourTypes) {
  for (int id : {453, 475, 476, 1117}) {
    CInst* inst = CreatePrimitive(id, &engine, root, 0, 0);
    // Ends the test on a null result, before the pointer is used below.
    ASSERT_NE(inst, nullptr) << id;
    EXPECT_EQ(inst->GetTypeId(), id);
    // These components were never added to the root's contents, so the test deletes them itself.
    delete inst;
  }
}

}  // namespace
