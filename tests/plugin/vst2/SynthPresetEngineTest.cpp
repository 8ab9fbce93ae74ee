// The preset components on the schematic engine itself (the demo schematic, no host): loading a
// bank re-selects the current program, and a parameter change inside the schematic reaches the
// plug-in interface as automation.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/VstPlugin.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/classes/SystemStart.h"
#include "plugin/vst2/SynthPresetEngine.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {

class PresetRecordingPlugin : public IVstPlugin {
 public:
  void SetInitialDelay(int32_t) override {}
  void ParameterEdit(int32_t index, bool begin) override { edits.emplace_back(index, begin); }
  void SetParameterAutomated(int32_t index, float value) override { automated.emplace_back(index, value); }
  void SendMidiEvent(const CMidiMessage&) override {}
  std::vector<std::pair<int32_t, bool>> edits;
  std::vector<std::pair<int32_t, float>> automated;
};

class SynthPresetEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The preset managers find their engine through the plug-in engine's lookup.
    StartSystem(kSystemClasses | kSystemPluginEngine);
    synth.SetPlugin(&plugin);
    CInstCustom* module = BuildDemoModule(synth, "Demo");
    manager = dynamic_cast<CInstPresetManager*>(module->FindChildByTypeRecursive(190));
    ASSERT_NE(manager, nullptr);
    manager->BuildParameterTable();
  }

  std::vector<float> LiveValues() {
    std::vector<float> values;
    for (int32_t i = 0; i < manager->GetParameterCount(); ++i) values.push_back(manager->GetParameterValue(i));
    return values;
  }

  PresetRecordingPlugin plugin;
  CSynth synth;
  CSynthPresetEngine adapter{&synth};
  CInstPresetManager* manager = nullptr;
};

TEST_F(SynthPresetEngineTest, ManagersRegisterWithTheEngine) {
  ASSERT_EQ(synth.GetPresetManagers().size(), 1u);
  EXPECT_EQ(synth.GetPresetManagers().front(), manager);
  EXPECT_EQ(GetPresetEngine(&synth), &adapter);
}

TEST_F(SynthPresetEngineTest, LoadingABankSetsTheCurrentProgramsLiveValues) {
  ASSERT_EQ(manager->GetParameterCount(), 3);
  manager->SetCurrentProgram(1, true, false);
  const std::vector<float> bright = LiveValues();
  EXPECT_EQ(bright, (std::vector<float>{0.75f, 0.9f, 0.5f}));
  const uint8_t* data = nullptr;
  const int32_t size = manager->GetChunk(false, &data);
  ASSERT_GT(size, 0);
  const std::vector<uint8_t> bank(data, data + size);

  // Changed after saving, still on program 1.
  for (int32_t i = 0; i < 3; ++i) manager->SetParameterValue(i, 0.125f);
  ASSERT_EQ(LiveValues(), (std::vector<float>(3, 0.125f)));

  ASSERT_TRUE(manager->SetChunk(bank.data(), size, false));
  EXPECT_EQ(manager->GetCurrentProgram(), 1);
  EXPECT_EQ(LiveValues(), bright);
  // The engine's bulk update is over: nothing stays quiet or suspended.
  EXPECT_FALSE(adapter.IsQuietUpdate());
  EXPECT_FALSE(synth.IsSuspended());
  EXPECT_FALSE(adapter.GetProgramChangeFlag());
}

TEST_F(SynthPresetEngineTest, ChangeInsideTheSchematicReachesThePluginAsAutomation) {
  auto* gain = dynamic_cast<CInstPresetFloat*>(manager->GetParent()->FindChildByTypeRecursive(189));
  ASSERT_NE(gain, nullptr);
  manager->SetCurrentProgram(0, true, false);
  plugin.automated.clear();
  // The value input is unlinked: the new value is its default.
  gain->L2R_TriggerId(synth.NextTriggerId(), 1);
  const int32_t index = gain->GetHostParameterIndex(0);
  ASSERT_EQ(plugin.automated.size(), 1u);
  EXPECT_EQ(plugin.automated[0].first, index);
  EXPECT_EQ(plugin.automated[0].second, manager->GetParameterValue(index));
  EXPECT_NE(plugin.automated[0].second, 0.5f);  // Init's Gain was replaced
}

TEST_F(SynthPresetEngineTest, QuietUpdateLastsFromBeginToEnd) {
  adapter.BeginUpdate(false, false, false);
  EXPECT_TRUE(adapter.IsQuietUpdate());
  EXPECT_TRUE(synth.GetAudio().IsCompileHeld());
  adapter.ClearUpdateHold();
  EXPECT_FALSE(synth.GetAudio().IsCompileHeld());
  adapter.EndUpdate(false, false, false, false);
  EXPECT_FALSE(adapter.IsQuietUpdate());
  adapter.BeginUpdate(true, false, false);
  EXPECT_FALSE(adapter.IsQuietUpdate());
  adapter.EndUpdate(true, false, false, false);
}

}  // namespace
