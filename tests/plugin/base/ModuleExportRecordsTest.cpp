// The export settings the engine keeps per module hold the shell's real records: a stored pair
// is a full copy, read back in its own form.
#include <gtest/gtest.h>

#include <memory>

#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "plugin/base/ModuleExportRecords.h"

namespace {

TEST(ModuleExportRecordsTest, StoredRecordsAreFullCopiesReadBackInTheirOwnForm) {
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  auto* module = new CInstCustom(1, &engine, root, 10, 10);
  root->GetContents()->AddChild(module);

  CExeExportSettingsPair exe;
  exe.m_records[1].m_name = "Synth";
  exe.m_records[1].m_iconPath = "icon.ico";
  exe.m_records[1].m_folder = "/exports";
  exe.m_records[1].m_createWaveTableFiles = true;
  exe.m_records[0].m_launchOnCompletion = true;
  CPluginExportSettings plugin;
  plugin.m_vst[0].m_pluginId = "Tw01";
  plugin.m_vst[0].m_pluginVersion = 1200;
  plugin.m_vst3[1].m_vendorUrl = "https://example.org";
  plugin.m_vst3[1].m_classId.Data1 = 0x12345678;
  plugin.m_vst3[1].m_hostEditorResizing = true;
  engine.StoreExeExportSettings(module, exe);
  engine.StorePluginExportSettings(module, plugin);
  exe.m_records[1].m_name = "Changed";
  plugin.m_vst3[1].m_classId.Data1 = 0;

  const CExeExportSettingsPair* storedExe = FindExeExportSettings(engine, module);
  ASSERT_NE(storedExe, nullptr);
  EXPECT_EQ(storedExe->m_records[1].m_name, CString("Synth"));
  EXPECT_EQ(storedExe->m_records[1].m_iconPath, CString("icon.ico"));
  EXPECT_EQ(storedExe->m_records[1].m_folder, CString("/exports"));
  EXPECT_TRUE(storedExe->m_records[1].m_createWaveTableFiles);
  EXPECT_TRUE(storedExe->m_records[0].m_launchOnCompletion);
  EXPECT_FALSE(storedExe->m_records[1].m_launchOnCompletion);
  const CPluginExportSettings* storedPlugin = FindPluginExportSettings(engine, module);
  ASSERT_NE(storedPlugin, nullptr);
  EXPECT_EQ(storedPlugin->m_vst[0].m_pluginId, CString("Tw01"));
  EXPECT_EQ(storedPlugin->m_vst[0].m_pluginVersion, 1200);
  EXPECT_EQ(storedPlugin->m_vst3[1].m_vendorUrl, CString("https://example.org"));
  EXPECT_EQ(storedPlugin->m_vst3[1].m_classId.Data1, 0x12345678u);
  EXPECT_TRUE(storedPlugin->m_vst3[1].m_hostEditorResizing);

  // Each map answers only in its own form; a module without records has none.
  EXPECT_EQ(FindExeExportSettings(engine, root), nullptr);
  engine.StoreExeExportSettings(root, plugin);  // a record of the other form is not read as this one
  EXPECT_EQ(FindExeExportSettings(engine, root), nullptr);
}

}  // namespace
