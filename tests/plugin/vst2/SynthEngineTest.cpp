// The schematic engine behind the plug-in: index paths written by the export resolve to the same
// components when the plug-in reads them.
#include <gtest/gtest.h>

#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "plugin/export/ModuleExportSource.h"
#include "plugin/vst2/HostFacingPrimitives.h"
#include "plugin/vst2/PluginHeader.h"
#include "plugin/vst2/SynthEngine.h"

namespace {

TEST(SynthEngineTest, IndexPathsRoundTripThroughNestedModules) {
  CSynth synth;
  CInstCustom* top = synth.GetRootModule();
  auto* root = new CInstCustom(1, &synth, top, 0, 0);
  top->GetContents()->AddChild(root);
  root->GetContents()->AddChild(CreatePrimitive(476, &synth, root, 0, 0));
  auto* inner = new CInstCustom(1, &synth, root, 5, 5);
  root->GetContents()->AddChild(inner);
  auto* deeper = new CInstCustom(1, &synth, inner, 5, 5);
  inner->GetContents()->AddChild(CreatePrimitive(476, &synth, inner, 0, 0));
  inner->GetContents()->AddChild(deeper);
  CInst* delay = CreatePrimitive(CInstVSTDelayCompensation::kTypeId, &synth, deeper, 0, 0);
  deeper->GetContents()->AddChild(delay);

  const std::vector<int32_t> path = CModuleExportSource::IndexPath(root, delay);
  EXPECT_EQ(path, (std::vector<int32_t>{0, 1, 1}));  // innermost index first
  EXPECT_EQ(CSynthVst2Engine::ResolveIndexPath(root, path), delay);
  EXPECT_EQ(CModuleExportSource::IndexPath(root, root->FindChildByTypeRecursive(CInstVSTDelayCompensation::kTypeId)),
            path);
  EXPECT_EQ(CSynthVst2Engine::ResolveIndexPath(root, {7}), nullptr);
  EXPECT_EQ(CSynthVst2Engine::ResolveIndexPath(root, {0, 0}), nullptr);  // child 0 is no module
  EXPECT_EQ(CSynthVst2Engine::ResolveIndexPath(root, {}), nullptr);
  EXPECT_TRUE(CModuleExportSource::IndexPath(root, nullptr).empty());
  EXPECT_TRUE(CModuleExportSource::IndexPath(inner, root).empty());
}

// An export leaves modules excluded from it out of the schematic it writes: the preset manager's
// path counts only the modules written, so the plug-in finds it in the schematic it reads.
TEST(SynthEngineTest, PresetManagerAfterAnExcludedModuleIsFoundInTheWrittenSchematic) {
  CSynth synth;
  CInstCustom* top = synth.GetRootModule();
  auto* root = new CInstCustom(1, &synth, top, 0, 0);
  top->GetContents()->AddChild(root);
  auto* excluded = new CInstCustom(1, &synth, root, 5, 5);
  excluded->SetPurgeable(true);
  root->GetContents()->AddChild(excluded);
  root->GetContents()->AddChild(CreatePrimitive(476, &synth, root, 0, 0));
  CInst* manager = CreatePrimitive(190, &synth, root, 10, 0);
  ASSERT_NE(manager, nullptr);
  root->GetContents()->AddChild(manager);
  CModuleExportSource source(&synth, root);
  const std::vector<int32_t> path = source.GetPresetManagerPath();
  EXPECT_EQ(path, std::vector<int32_t>{1});
  // The schematic as written: without the excluded module.
  root->GetContents()->RemoveChild(excluded);
  delete excluded;
  EXPECT_EQ(CSynthVst2Engine::ResolveIndexPath(root, path), manager);
}

// Panels that load with the schematic do not announce their areas before the load is over.
TEST(SynthEngineTest, PanelAreaNotificationsWaitForTheEndOfTheLoad) {
  CSynthVst2Engine engine;
  engine.BeginLoad(nullptr, CPluginHeader{}, EmbeddedDllMap{}, CString());
  EXPECT_FALSE(engine.GetSynth()->IsViewAreaNotificationOn());
  engine.FinishLoad();
  EXPECT_TRUE(engine.GetSynth()->IsViewAreaNotificationOn());
}

}  // namespace
