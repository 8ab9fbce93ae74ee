/*
 * These tests check how CAppSettings loads, saves and defaults its values, using the registry
 * store file as the meeting point. A typical test writes through CRegistryKey or Save and then
 * constructs a fresh CAppSettings, because construction is what reads the store. The run mode
 * decides whether the store is touched at all, and it is shared by the whole process, so the
 * fixture sets it before and after each test. The last test needs no store and checks the target
 * paths built from export settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "plugin/base/AppSettings.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test starts without a store and in run mode 0.
class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunMode(ERunMode::Editor);
    std::filesystem::remove(GetRegistryStorePath());
  }
  void TearDown() override { SetRunMode(ERunMode::Editor); }

  // The key opens even when no store exists: StoredValuesAreReadBack calls this straight after
  // SetUp removed the file.
  static CRegistryKey SettingsKey() {
    CRegistryKey key;
    EXPECT_TRUE(key.Open(GetRegistryKeyPath(), true, false));
    return key;
  }

  // Names of the values stored under the settings key, from the store file.
  static std::vector<std::string> StoredNames() {
    std::ifstream in(GetRegistryStorePath());
    std::vector<std::string> names;
    std::string line;
    bool inKey = false;
    while (std::getline(in, line)) {
      // Values belong to the last key line before them, so each key line switches inKey on or off
      // by exact match. The 7 is the length of the text before the name: in a line starting with
      // value "Show Toolbox", the closing quote is at 19, giving 19 - 7 = 12 characters.
      if (line.rfind("key ", 0) == 0) inKey = line == "key HKEY_CURRENT_USER \"Software\" \"Ombrevik\" \"Tarnwick\"";
      else if (inKey && line.rfind("value \"", 0) == 0) names.push_back(line.substr(7, line.find('"', 7) - 7));
    }
    return names;
  }
};

}  // namespace

TEST_F(AppSettingsTest, DefaultsWithoutKeyAndFirstSaveWritesEveryValue) {
  CAppSettings settings;
  // Constructing the settings must not create the store; only Save does.
  EXPECT_FALSE(std::filesystem::exists(GetRegistryStorePath()));
  EXPECT_EQ(GetRegistryKeyPath(), "Software\\Ombrevik\\Tarnwick");
  EXPECT_EQ(settings.m_triggerLimit, 1000);
  EXPECT_EQ(settings.m_rubyTimeout, 8000);
  EXPECT_FALSE(settings.m_compileAsYouType);
  EXPECT_TRUE(settings.m_showToolbox);
  EXPECT_EQ(settings.m_toolboxSize, 400);
  EXPECT_FLOAT_EQ(settings.m_defaultZoom, 8.0f);
  EXPECT_FLOAT_EQ(settings.m_toolboxScale, 4.75f);
  EXPECT_EQ(settings.m_pcKeyboardMidiChannel, 1);
  EXPECT_EQ(settings.m_filterTypes, "1111111111111110100100100100100000");
  EXPECT_EQ(settings.m_lastMaxCodeSize, 500000);
  EXPECT_EQ(settings.m_windowPlacement.length, 0u);
  EXPECT_FALSE(settings.m_windowPlacementFound);

  settings.Save();
  std::vector<std::string> names = StoredNames();
  // The window placement still has length 0 here, so "Window Position" is not among these 100
  // values. The checks at fixed positions below pin the writing order, and a value inserted in the
  // middle shifts them.
  EXPECT_EQ(names.size(), 100u);
  EXPECT_EQ(names.front(), "Show Statusbar");
  EXPECT_EQ(names[10], "Show Filter Pane");
  EXPECT_EQ(names[11], "Export Exe");
  EXPECT_EQ(names[52], "VST3 Create wavetable dat files");
  EXPECT_EQ(names[53], "Right-click Out of Module");
  EXPECT_EQ(names.back(), "Exported VST3 last");

  // With a complete placement, Save also writes "Window Position" and Load finds it again.
  settings.m_windowPlacement.length = 44;
  // The order is left, top, right, bottom, so the 300 checked after loading is the right edge.
  settings.m_windowPlacement.rcNormalPosition = {10, 20, 300, 400};
  settings.Save();
  EXPECT_EQ(StoredNames().size(), 101u);
  CAppSettings again;
  EXPECT_TRUE(again.m_windowPlacementFound);
  EXPECT_EQ(again.m_windowPlacement.rcNormalPosition.right, 300);
}

TEST_F(AppSettingsTest, StoredValuesAreReadBack) {
  CRegistryKey key = SettingsKey();
  key.WriteInt("Show Toolbox", 2);          // a flag holding 2 is false
  key.WriteInt("Compile as you type", 1);
  key.WriteInt("Trigger Limit", 1);
  key.WriteInt("PC Kekbd MIDI Channel", 0x1203);  // only the low byte is kept
  key.WriteDouble("Default Zoom", 3.25);
  key.WriteString("Brackenbox", "#A1");
  CAppSettings settings;
  EXPECT_FALSE(settings.m_showToolbox);
  EXPECT_TRUE(settings.m_showStatusbar);  // missing: keeps its default
  EXPECT_TRUE(settings.m_compileAsYouType);
  EXPECT_EQ(settings.m_triggerLimit, 1);
  // 0x1203 & 0xFF is 3.
  EXPECT_EQ(settings.m_pcKeyboardMidiChannel, 3);
  EXPECT_FLOAT_EQ(settings.m_defaultZoom, 3.25f);
  EXPECT_EQ(settings.m_brackenbox, "#A1");
}

TEST_F(AppSettingsTest, FloatsAreStoredWidenedFromFloat) {
  CAppSettings settings;
  settings.Save();
  CRegistryKey key = SettingsKey();
  // 0.7f widened to double is about 0.69999999, not 0.7. Exact comparison is meant here: it shows
  // that the value went through float before it was stored.
  EXPECT_EQ(key.ReadDouble("Toolbox Scroll Braking", 0), static_cast<double>(0.7f));
  EXPECT_NE(key.ReadDouble("Toolbox Scroll Braking", 0), 0.7);
}

// The stored 50 differs from both the default 8000 and the 1 set before saving. Reading 8000
// therefore proves the store was not read, and finding 50 at the end proves it was not written.
TEST_F(AppSettingsTest, ExportedRunTimesNeitherReadNorWrite) {
  CRegistryKey key = SettingsKey();
  key.WriteInt("Ruby timeout", 50);
  for (ERunMode mode : {ERunMode::RunTime1, ERunMode::Vst2Plugin, ERunMode::RunTime3}) {
    SetRunMode(mode);
    CAppSettings settings;
    EXPECT_EQ(settings.m_rubyTimeout, 8000);
    // The export defaults are not worked out in these modes either; in run mode 0 the folder would
    // be the documents folder.
    EXPECT_TRUE(settings.m_exeExport[0].m_folder.IsEmpty());
    settings.m_rubyTimeout = 1;
    settings.Save();
  }
  SetRunMode(ERunMode::Editor);
  EXPECT_EQ(key.ReadInt("Ruby timeout", 0), 50);

  // A plug-in never creates the store.
  std::filesystem::remove(GetRegistryStorePath());
  SetRunMode(ERunMode::Vst2Plugin);
  CAppSettings plugin;
  plugin.m_triggerLimit = 1;
  plugin.Save();
  EXPECT_FALSE(std::filesystem::exists(GetRegistryStorePath()));
}

// A bar hidden only for the moment is stored as 1, so it is back at the next start, while the
// member itself stays false. The default of -1 in ReadInt keeps a missing value apart from a
// stored 0.
TEST_F(AppSettingsTest, TagBarHiddenForNowIsStoredAsShown) {
  CAppSettings settings;
  settings.m_showTagBar = false;
  settings.m_tagBarHiddenForNow = true;
  settings.Save();
  EXPECT_FALSE(settings.m_showTagBar);
  EXPECT_EQ(SettingsKey().ReadInt("Show Tag Bar", -1), 1);
  settings.m_tagBarHiddenForNow = false;
  settings.Save();
  EXPECT_EQ(SettingsKey().ReadInt("Show Tag Bar", -1), 0);
}

TEST_F(AppSettingsTest, OverlongTextKeepsThePreviousValue) {
  CAppSettings settings;
  settings.m_lastSnippetFolder = "/snippets";
  settings.Save();
  // This makes a text of 255 times 's'. The object still holds it after Save, so only a second
  // object can show that the store kept the older text.
  settings.m_lastSnippetFolder = CString('s', 255);
  settings.Save();
  CAppSettings again;
  EXPECT_EQ(again.m_lastSnippetFolder, "/snippets");
}

TEST_F(AppSettingsTest, MaximumCodeSizeIsTakenOnce) {
  // Setting -1 forgets the value taken earlier, so the next Get takes it from Instance() again.
  // After that, changes to the instance have no effect until another Set.
  CAppSettings::SetLastMaxCodeSize(-1);
  EXPECT_EQ(CAppSettings::GetLastMaxCodeSize(), CAppSettings::Instance().m_lastMaxCodeSize);
  int32_t first = CAppSettings::GetLastMaxCodeSize();
  CAppSettings::Instance().m_lastMaxCodeSize = first + 1;
  EXPECT_EQ(CAppSettings::GetLastMaxCodeSize(), first);
  // Instance() and the taken value outlive this test, so both are put back: the instance here, the
  // taken value by the -1 at the end.
  CAppSettings::Instance().m_lastMaxCodeSize = first;
  CAppSettings::SetLastMaxCodeSize(123456);  // as a plug-in header does
  EXPECT_EQ(CAppSettings::GetLastMaxCodeSize(), 123456);
  CAppSettings::SetLastMaxCodeSize(-1);
}

TEST_F(AppSettingsTest, ExportDefaults) {
  CAppSettings settings;
  const CExeExportSettings& exe32 = settings.m_exeExport[0];
  const CExeExportSettings& exe64 = settings.m_exeExport[1];
  EXPECT_EQ(exe32.m_name, "Tarnwick Application");
  EXPECT_TRUE(exe32.m_export);
  EXPECT_FALSE(exe64.m_export);
  EXPECT_TRUE(exe64.m_launchOnCompletion);
  EXPECT_FALSE(exe64.m_startFullScreen);
  // This holds only while no user-dirs.dirs file names a documents folder, so a test that writes
  // one has to remove it again.
  EXPECT_EQ(exe32.m_folder, CString(getenv("HOME")));  // no XDG documents folder configured
  EXPECT_EQ(settings.m_vstExport[0].m_pluginName, "Tarnwick VST");
  EXPECT_EQ(settings.m_vstExport[1].m_vendorName, "Tarnwick");
  EXPECT_EQ(settings.m_vstExport[0].m_folder, CString(getenv("HOME")) + "/.vst");
  EXPECT_EQ(settings.m_vstExport[0].m_pluginVersion, 1);
  // The plug-in records start with the one this system writes ticked.
  EXPECT_FALSE(settings.m_vstExport[0].m_export);
  EXPECT_TRUE(settings.m_vstExport[1].m_export);
  EXPECT_TRUE(settings.m_vst3Export[0].m_createWaveTableFiles);
  EXPECT_EQ(settings.m_vst3Export[0].m_classId, GUID());
  EXPECT_FALSE(settings.m_vst3Export[0].m_vendorEmail.IsEmpty());
}

// The name, the full-screen flag and the class id are set in record 0 only, yet load into record 1
// as well. Folder and export tick belong to each record, which is why "/plugins64" must not show
// up in record 0.
TEST_F(AppSettingsTest, SharedExportValuesReachThe64BitRecords) {
  {
    CAppSettings settings;
    settings.m_vstExport[0].m_pluginName = "Synth One";
    settings.m_vstExport[1].m_folder = "/plugins64";
    settings.m_vstExport[1].m_export = true;
    settings.m_exeExport[0].m_startFullScreen = true;
    settings.m_vst3Export[0].m_classId = GUID{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    settings.Save();
  }
  // The first three GUID fields are printed as hex numbers in capitals, the eight bytes in order:
  // 1, 2 become 0102 and the rest 030405060708.
  EXPECT_EQ(SettingsKey().ReadString("Last VST3 GUID", ""), "{12345678-9ABC-DEF0-0102-030405060708}");
  CAppSettings loaded;
  EXPECT_EQ(loaded.m_vstExport[1].m_pluginName, "Synth One");
  EXPECT_EQ(loaded.m_vstExport[1].m_folder, "/plugins64");
  EXPECT_TRUE(loaded.m_vstExport[1].m_export);
  EXPECT_FALSE(loaded.m_vstExport[0].m_folder == "/plugins64");
  EXPECT_TRUE(loaded.m_exeExport[1].m_startFullScreen);
  // The extra parentheses keep the macro from taking the commas inside the braces as argument
  // separators.
  EXPECT_EQ(loaded.m_vst3Export[1].m_classId, (GUID{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}}));

  // An unreadable text gives the all-zero GUID in both records instead of a partly filled one.
  SettingsKey().WriteString("Last VST3 GUID", "{not a guid}");
  CAppSettings broken;
  EXPECT_EQ(broken.m_vst3Export[0].m_classId, GUID());
  EXPECT_EQ(broken.m_vst3Export[1].m_classId, GUID());
}

TEST(ExportSettings, TargetPaths) {
  CVstExportSettings vst;
  vst.m_pluginName = "<>";
  vst.m_folder = "/home/u/.vst";
  // Characters not allowed in file names are dropped. Nothing is left of "<>", so "noname" takes
  // its place, then the suffix and the extension follow.
  EXPECT_EQ(vst.GetTargetPath(" (64)"), "/home/u/.vst/noname (64).so");
  CExeExportSettings exe;
  exe.m_name = "My:Synth";
  exe.m_folder = "/out";
  EXPECT_EQ(exe.GetTargetPath(""), "/out/MySynth");
  CVst3ExportSettings vst3;
  vst3.m_pluginName = "a/b\\c|d";
  vst3.m_folder = "/v3/";
  // The suffix is cleaned like the name, so "?:" adds nothing, and the slash ending the folder is
  // not doubled.
  EXPECT_EQ(vst3.GetTargetPath("?:"), "/v3/abcd.vst3");
  // No folder means no target, never a path at the file-system root.
  vst3.m_folder.Empty();
  EXPECT_EQ(vst3.GetTargetPath(""), "");
}
