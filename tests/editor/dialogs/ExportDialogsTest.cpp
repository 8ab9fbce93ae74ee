// The export dialogs as models: rules as tables (folders, versions, plug-in ids, class ids, the
// finishing button), the plug-in and program dialogs' records filled by the test recorder as a
// user would, the program dialog's icons, the overwrite question, the trigger-limit dialog, the
// optional-library warnings of a module tree, the export road writing a plug-in from a template,
// and the program road, which has no template to write from.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "catalogue/PrimitiveFactory.h"
#include "editor/dialogs/DllWarningDlg.h"
#include "editor/dialogs/ExportDialogRules.h"
#include "editor/dialogs/ExportExecutableDlg.h"
#include "editor/dialogs/ExportOverwriteDlg.h"
#include "editor/dialogs/ExportPlugin.h"
#include "editor/dialogs/ExportProgram.h"
#include "editor/dialogs/ExportVstDlg.h"
#include "editor/dialogs/TriggerLimitDlg.h"
#include "editor/view/SchematicFocusGrab.h"
#include "engine/component/RuntimeContext.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/dialogs/FileDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/Folders.h"
#include "plugin/base/ModuleExportRecords.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/TestSupport.h"
#include "values/system/InstVstPluginInfo.h"

namespace {

namespace fs = std::filesystem;

TEST(ExportDialogRules, FoldersVersionsAndTheFinishingButton) {
  const std::pair<const char*, const char*> folders[] = {
      {"/tmp/a\\", "/tmp/a"}, {"/tmp/a\\\\", "/tmp/a\\"}, {"/tmp/a", "/tmp/a"}, {"", ""}, {"\\", ""}};
  for (const auto& [in, out] : folders) {
    CString text(in);
    StripTrailingBackslash(text);
    EXPECT_EQ(text, out) << in;
  }
  const std::pair<const char*, int32_t> versions[] = {{"12abc", 12}, {"abc", 0}, {"", 0}, {"007", 7}, {"-3x", -3}, {" 5", 5}};
  for (const auto& [in, out] : versions) EXPECT_EQ(ReadVersionText(in), out) << in;
  struct Finish {
    bool e32;
    const char* f32;
    bool e64;
    const char* f64;
    const char* name;
    bool can;
  };
  const Finish finishes[] = {
      {false, "", true, "/x", "N", true},     // only 64: the 32 folder does not matter
      {false, "", false, "/x", "N", false},   // nothing exported
      {true, "", true, "/x", "N", false},     // a checked record without folder
      {true, "/a", false, "", "N", true},
      {true, "/a", true, "/b", "", false},    // no name
  };
  for (const Finish& f : finishes) EXPECT_EQ(CanFinishExport(f.e32, f.f32, f.e64, f.f64, f.name), f.can) << f.f32 << f.f64;
}

TEST(ExportDialogRules, GeneratedPluginIdsAvoidTheRefusedCharacters) {
  for (unsigned seed = 0; seed < 3000; seed += 7) {
    const CString id = GenerateRandomPluginId(seed);
    ASSERT_EQ(id.GetLength(), 4);
    for (int i = 0; i < 4; ++i) {
      const char c = id[i];
      EXPECT_TRUE(c >= 32 && c <= 124) << seed;
      EXPECT_EQ(std::string(" !\"%&<>").find(c), std::string::npos) << seed << " " << id.str();
    }
    EXPECT_EQ(GenerateRandomPluginId(seed), id);  // the seed alone decides
  }
  // The seed of a time: second * 1000 + minute * 100000 + millisecond stays below 6,000,000.
  EXPECT_LT(PluginIdSeedNow(), 6000000u);
}

TEST(ExportDialogRules, ClassIdTextsWithoutBraces) {
  const GUID id = NewClassId();
  EXPECT_FALSE(IsZeroGuid(id));
  const CString text = ClassIdText(id);
  EXPECT_EQ(text.GetLength(), 36);
  EXPECT_NE(text[0], '{');
  EXPECT_EQ(ReadClassIdText(text), id);
  EXPECT_TRUE(IsZeroGuid(ReadClassIdText("{" + text + "}")));  // braces are added on reading
  EXPECT_TRUE(IsZeroGuid(ReadClassIdText("not a guid")));
  EXPECT_EQ(ReadClassIdText(text.Mid(0, 9) + text.Mid(9).MakeLower()), id);  // either case
}

// The dialogs run on the UI loop with the recorder answering them; the settings they touch are
// put back after each test.
class ExportDialogsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    m_saved = std::make_unique<CAppSettings>(CAppSettings::Instance());
    CAppSettings& app = CAppSettings::Instance();
    SetExportDefaults(app.m_exeExport, app.m_vstExport, app.m_vst3Export);
    app.m_warnOverwrites = true;
    app.m_exportedVst3Last = false;
    app.m_hideDllWarning = 0;
    app.m_triggerLimit = 1000;
    m_dir = fs::temp_directory_path() / ("tw_export_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    CAppSettings::Instance() = *m_saved;
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
    fs::remove_all(m_dir);
    SetApplicationFolder(CString());
    EditorTest::TearDown();
  }
  static const DialogControlState* Control(const ModalDialogRequest& r, UINT id) {
    for (const DialogControlState& c : r.controls)
      if (c.id == id) return &c;
    return nullptr;
  }
  std::unique_ptr<CAppSettings> m_saved;
  fs::path m_dir;
};

TEST_F(ExportDialogsTest, PluginDialogStartsFromTheModuleAndFollowsTheEnableRules) {
  CInstCustom* module = Module(root);
  module->SetLabel("Synthy");
  CAppSettings::Instance().m_vstExport[0].m_pluginId = "";
  ModalDialogRecorder recorder;
  CExportVst dialog(module, nullptr);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // nothing queued
  const ModalDialogRequest shown = recorder.Requests().at(0);
  EXPECT_EQ(shown.resourceId, 8800);
  EXPECT_EQ(Control(shown, Vst2Ctl::kName)->text, "Synthy");
  EXPECT_EQ(Control(shown, Vst2Ctl::kType)->items, (std::vector<std::string>{"Fx", "Instrument"}));
  EXPECT_EQ(Control(shown, Vst2Ctl::kType)->index, 0);
  EXPECT_EQ(Control(shown, Vst2Ctl::kPluginId)->text.size(), 4u);  // made on showing
  EXPECT_EQ(Control(shown, Vst2Ctl::kVersion)->text, "1");
  // The defaults export the 64-bit record, the one this system writes: its folder row is enabled,
  // the 32-bit one not.
  EXPECT_FALSE(Control(shown, Vst2Ctl::kFolder32)->enabled);
  EXPECT_FALSE(Control(shown, Vst2Ctl::kBrowse32)->enabled);
  EXPECT_TRUE(Control(shown, Vst2Ctl::kFolder64)->enabled);
  EXPECT_TRUE(Control(shown, Vst2Ctl::kBrowse64)->enabled);
  EXPECT_TRUE(Control(shown, Vst2Ctl::kExport)->enabled);
  // Only the shown page is recorded, and the VST 3 page is hidden.
  EXPECT_EQ(Control(shown, Vst3Ctl::kName), nullptr);
  // Cancel stored nothing.
  EXPECT_EQ(FindPluginExportSettings(*engine, module), nullptr);
}

TEST_F(ExportDialogsTest, PluginDialogAnswersAsTabled) {
  struct Case {
    const char* name;
    std::map<int, std::string> values;
    int button;
    int result;
    int kind;
  };
  const std::vector<Case> cases = {
      {"64-bit only, folders tidied, version by its digits",
       {{Vst2Ctl::kExport32, "0"}, {Vst2Ctl::kExport64, "1"}, {Vst2Ctl::kFolder64, "/tmp/out\\\\"},
        {Vst2Ctl::kName, "Named"}, {Vst2Ctl::kVersion, "12abc"}, {Vst2Ctl::kPluginId, "AbCd"}, {Vst2Ctl::kType, "1"}},
       Vst2Ctl::kExport, IDOK, 1},
      {"a checked record without folder keeps the button off",
       {{Vst2Ctl::kExport64, "1"}, {Vst2Ctl::kFolder64, ""}}, Vst2Ctl::kExport, IDCANCEL, 0},
      {"VST 3 page", {{IDC_EXPORT_TABS, "1"}, {Vst3Ctl::kName, "Three"}, {Vst3Ctl::kClassId, "bad"}, {Vst3Ctl::kSubCategory, "5"}},
       Vst3Ctl::kExport, IDOK, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAppSettings& app = CAppSettings::Instance();
    SetExportDefaults(app.m_exeExport, app.m_vstExport, app.m_vst3Export);
    app.m_exportedVst3Last = false;
    CInstCustom* module = Module(root);
    ModalDialogRecorder recorder;
    recorder.QueueAnswer(TemplateDialogAnswer{c.values, c.button});
    CExportVst dialog(module, nullptr);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.GetExportKind(), c.kind);
    const CPluginExportSettings* stored = FindPluginExportSettings(*engine, module);
    EXPECT_EQ(stored != nullptr, c.result == IDOK);
    if (c.kind == 1) {
      const CVstExportPair& v = app.m_vstExport;
      EXPECT_FALSE(v[0].m_export);
      EXPECT_TRUE(v[1].m_export);
      EXPECT_EQ(v[1].m_folder, "/tmp/out");  // one backslash went on leaving the field, one on finishing
      for (const CVstExportSettings& r : v) {    // shared fields on both records
        EXPECT_EQ(r.m_pluginName, "Named");
        EXPECT_EQ(r.m_pluginVersion, 12);
        EXPECT_EQ(r.m_pluginId, "AbCd");
        EXPECT_EQ(r.m_exportType, 1);
      }
      EXPECT_EQ(stored->m_vst[1].m_pluginName, "Named");
      EXPECT_FALSE(app.m_exportedVst3Last);
    } else if (c.kind == 3) {
      EXPECT_EQ(app.m_vst3Export[1].m_pluginName, "Three");
      EXPECT_EQ(app.m_vst3Export[1].m_exportType, 5);
      EXPECT_TRUE(IsZeroGuid(app.m_vst3Export[0].m_classId));  // text that is no GUID
      EXPECT_TRUE(app.m_exportedVst3Last);
    } else {
      EXPECT_EQ(recorder.Refused(), (std::vector<std::string>{std::to_string(Vst2Ctl::kExport)}));
      EXPECT_FALSE(app.m_vstExport[0].m_export);  // the settings stayed
      EXPECT_TRUE(app.m_vstExport[1].m_export);
    }
  }
}

TEST_F(ExportDialogsTest, StoredSettingsWinAndTheVst3PageComesBackWithItsClassId) {
  CInstCustom* module = Module(root);
  module->SetLabel("Label");
  CPluginExportSettings stored;
  stored.m_vst = CAppSettings::Instance().m_vstExport;
  stored.m_vst3 = CAppSettings::Instance().m_vst3Export;
  stored.m_vst[0].m_pluginName = "Stored";
  stored.m_vst3[0].m_classId = GUID();
  engine->StorePluginExportSettings(module, stored);
  CAppSettings::Instance().m_exportedVst3Last = true;
  ModalDialogRecorder recorder;
  CExportVst dialog(module, nullptr);
  dialog.DoModal();
  const ModalDialogRequest shown = recorder.Requests().at(0);
  EXPECT_EQ(Control(shown, IDC_EXPORT_TABS)->index, 1);
  EXPECT_EQ(Control(shown, Vst3Ctl::kSubCategory)->items.size(), 26u);
  EXPECT_EQ(Control(shown, Vst3Ctl::kClassId)->text.size(), 36u);  // a zero id gets a new one
  EXPECT_EQ(Control(shown, Vst2Ctl::kName), nullptr);
  EXPECT_EQ(dialog.m_vst[0].m_pluginName, "Stored");  // not the label
}

TEST_F(ExportDialogsTest, BrowseWritesTheChosenFolder) {
  CInstCustom* module = Module(root);
  FileDialogRecorder files;
  files.QueueAnswer(std::string("/chosen/folder"));
  ModalDialogRecorder recorder;
  // Browse is a button, pressed as the finishing one would be; then Cancel ends the dialog.
  recorder.QueueAnswer(TemplateDialogAnswer{{}, Vst2Ctl::kBrowse64});
  CExportVst dialog(module, nullptr);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_EQ(files.Requests()[0].kind, FileDialogKind::Folder);
  EXPECT_EQ(files.Requests()[0].title, "Please select a folder and press 'OK'.");
  EXPECT_EQ(dialog.m_vst[1].m_folder, "/chosen/folder");
}

TEST_F(ExportDialogsTest, OverwriteQuestionAsTabled) {
  struct Case {
    bool warn;
    int button;
    const char* box;
    bool result;
    bool warnAfter;
    size_t shown;
  };
  const Case cases[] = {
      {false, IDOK, "1", true, false, 0},   // the warning is off: no question
      {true, IDOK, "1", true, false, 1},    // ticked with OK: the warning goes off
      {true, IDCANCEL, "1", false, true, 1},  // Cancel: the box is not read
      {true, IDOK, "0", true, true, 1},
  };
  for (const Case& c : cases) {
    CAppSettings::Instance().m_warnOverwrites = c.warn;
    ModalDialogRecorder recorder;
    recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_OVERWRITE_DONT_ASK, c.box}}, c.button});
    EXPECT_EQ(ConfirmOverwriteFile("/some/file.so"), c.result);
    EXPECT_EQ(CAppSettings::Instance().m_warnOverwrites, c.warnAfter);
    ASSERT_EQ(recorder.Requests().size(), c.shown);
    if (c.shown) {
      EXPECT_EQ(Control(recorder.Requests()[0], IDC_OVERWRITE_PATH)->text, "/some/file.so");
    }
  }
}

TEST_F(ExportDialogsTest, TriggerLimitDialogStoresAndSwitchesTheEngine) {
  ModalDialogRecorder recorder;
  // Cancel changes nothing; OK with the box unticked selects the extended mode 1 at once.
  recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_TRIGGER_LIMIT_OFF, "0"}}, IDCANCEL});
  recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_TRIGGER_LIMIT_OFF, "0"}}, IDOK});
  recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_TRIGGER_LIMIT_OFF, "1"}}, IDOK});
  engine->GetRuntimeContext()->SetTriggerLimitMode(1000);
  EXPECT_EQ(RunTriggerLimitDialog(engine.get(), nullptr), IDCANCEL);
  EXPECT_EQ(CAppSettings::Instance().m_triggerLimit, 1000);
  EXPECT_EQ(RunTriggerLimitDialog(engine.get(), nullptr), IDOK);
  EXPECT_EQ(CAppSettings::Instance().m_triggerLimit, 1);
  EXPECT_EQ(engine->GetRuntimeContext()->GetTriggerLimitMode(), 1);
  EXPECT_EQ(RunTriggerLimitDialog(engine.get(), nullptr), IDOK);
  EXPECT_EQ(CAppSettings::Instance().m_triggerLimit, 1000);
  EXPECT_EQ(engine->GetRuntimeContext()->GetTriggerLimitMode(), 1000);
  const std::vector<ModalDialogRequest> shown = recorder.Requests();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].resourceId, 7300);
  EXPECT_TRUE(Control(shown[0], IDC_TRIGGER_LIMIT_OFF)->checked);   // 1000: ticked
  EXPECT_FALSE(Control(shown[2], IDC_TRIGGER_LIMIT_OFF)->checked);  // 1: unticked
}

// A component that needs optional library families.
class DllNeedingInst : public PinListInst {
 public:
  DllNeedingInst(CInstCustom* parent, DllFamily needs) : PinListInst(parent, 0, 0), m_needs(needs) {}
  DllFamily GetRequiredDlls() override { return m_needs; }
  DllFamily m_needs;
};

TEST_F(ExportDialogsTest, DllWarningsOncePerFamilyInTreeOrder) {
  Add(root, new DllNeedingInst(root, 4 | 1));
  CInstCustom* inner = Module(root);
  Add(inner, new DllNeedingInst(inner, 4 | 256 | 32));
  Add(root, new DllNeedingInst(root, 64));
  CAppSettings::Instance().m_hideDllWarning = 32;  // silenced before
  ModalDialogRecorder recorder;
  recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_DLL_WARNING_HIDE, "1"}}, IDOK});      // bit 1: hidden
  recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_DLL_WARNING_HIDE, "1"}}, IDCANCEL});  // bit 4: Cancel
  recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_DLL_WARNING_HIDE, "0"}}, IDOK});      // bit 256
  recorder.QueueAnswer(TemplateDialogAnswer{{{IDC_DLL_WARNING_HIDE, "1"}}, IDOK});      // bit 64: hidden
  ShowRequiredDllWarnings(root, nullptr);
  std::vector<int> templates;
  for (const ModalDialogRequest& r : recorder.Requests()) templates.push_back(r.resourceId);
  EXPECT_EQ(templates, (std::vector<int>{7503, 7507, 7500, 7502}));
  EXPECT_EQ(CAppSettings::Instance().m_hideDllWarning, 32 | 1 | 64);
  for (DllFamily bit = 1; bit <= 256; bit <<= 1) EXPECT_NE(DllWarningTemplateId(bit), 0u) << bit;
  // Silenced families are never shown again.
  ModalDialogRecorder again;
  again.SetFallbackAnswer(TemplateDialogAnswer{});
  ShowRequiredDllWarnings(root, nullptr);
  EXPECT_EQ(again.Requests().size(), 2u);  // 4 and 256
}

TEST_F(ExportDialogsTest, ExportRoadWritesThe64RecordAndNamesWhatItCannot) {
  // A stand-in template in the application folder: the payload is appended to a copy of it.
  SetApplicationFolder(CString(m_dir.string().c_str()));
  { std::ofstream(m_dir / "libtarnwick_vst2.so", std::ios::binary) << "TEMPLATE"; }
  const fs::path out = m_dir / "out";
  CInstCustom* module = Module(root);
  Value(module);
  MessageBoxRecorder boxes;
  ModalDialogRecorder recorder;
  recorder.SetFallbackAnswer(TemplateDialogAnswer{});  // later dialogs: OK
  const std::map<int, std::string> values = {{Vst2Ctl::kExport32, "1"}, {Vst2Ctl::kFolder32, out.string()},
                                             {Vst2Ctl::kExport64, "1"}, {Vst2Ctl::kFolder64, out.string()},
                                             {Vst2Ctl::kName, "Road"}};
  recorder.QueueAnswer(TemplateDialogAnswer{values, Vst2Ctl::kExport});
  EXPECT_TRUE(ExportVstPluginOf(module, nullptr));
  const fs::path written = out / "Road (64).so";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_FALSE(fs::exists(out / "Road.so"));
  std::ifstream file(written, std::ios::binary);
  std::string head(8, '\0');
  file.read(head.data(), 8);
  EXPECT_EQ(head, "TEMPLATE");
  EXPECT_GT(fs::file_size(written), 8u);
  // The 32-bit record has no template here: one message names it; the next confirms the plug-in
  // written, by its path.
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_NE(boxes.Texts()[0].find("VST2 32-bit"), std::string::npos);
  EXPECT_NE(boxes.Texts()[0].find("Road.so"), std::string::npos);
  EXPECT_NE(boxes.Texts()[1].find("written:\n" + written.string()), std::string::npos) << boxes.Texts()[1];
  EXPECT_EQ(boxes.Texts()[1].find("Road.so"), std::string::npos);

  // Again: the file exists, so the overwrite question comes; Cancel keeps the file as it was.
  const auto before = fs::last_write_time(written);
  ModalDialogRecorder second;
  second.QueueAnswer(TemplateDialogAnswer{{{Vst2Ctl::kExport32, "0"}}, Vst2Ctl::kExport});
  second.QueueAnswer(TemplateDialogAnswer{{}, IDCANCEL});
  EXPECT_FALSE(ExportVstPluginOf(module, nullptr));
  std::vector<int> templates;
  for (const ModalDialogRequest& r : second.Requests()) templates.push_back(r.resourceId);
  EXPECT_EQ(templates, (std::vector<int>{8800, 7200}));
  EXPECT_EQ(fs::last_write_time(written), before);
  // A module's entry runs the same road once the editor installed it.
  InstallVstExport();
  ModalDialogRecorder third;
  EXPECT_FALSE(module->ExportVstPlugin());  // the dialog was cancelled
  EXPECT_EQ(third.Requests().size(), 1u);
}

TEST_F(ExportDialogsTest, APlainExportFromFreshSettingsWritesThePlugin) {
  SetApplicationFolder(CString(m_dir.string().c_str()));
  { std::ofstream(m_dir / "libtarnwick_vst2.so", std::ios::binary) << "TEMPLATE"; }
  CAppSettings& app = CAppSettings::Instance();
  SetExportDefaults(app.m_exeExport, app.m_vstExport, app.m_vst3Export);
  app.m_exportedVst3Last = false;
  const fs::path out = m_dir / "plain";
  CInstCustom* module = Module(root);
  Value(module);
  MessageBoxRecorder boxes;
  ModalDialogRecorder recorder;
  recorder.SetFallbackAnswer(TemplateDialogAnswer{});
  // Only a name and the folder of the record that starts ticked; the boxes as they start.
  recorder.QueueAnswer(TemplateDialogAnswer{{{Vst2Ctl::kName, "Plain"}, {Vst2Ctl::kFolder64, out.string()}}, Vst2Ctl::kExport});
  EXPECT_TRUE(ExportVstPluginOf(module, nullptr));
  EXPECT_TRUE(fs::exists(out / "Plain (64).so"));
  // Only the confirmation.
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_NE(boxes.Texts()[0].find((out / "Plain (64).so").string()), std::string::npos) << boxes.Texts()[0];
}

// --- The program export -------------------------------------------------------------------------

// A component whose one String output answers a fixed text.
class TextSource : public PinListInst {
 public:
  TextSource(CInstCustom* parent, const char* text) : PinListInst(parent, 0, 1), m_text(text) {
    GetOutputs()[0]->SetDataType(CT_String);
  }
  CString R2L_GetString(TriggerId, int) override { return m_text; }
  CString m_text;
};

// The program dialog and road, with the icon files python3 writes and the application folder in the
// test's folder (so the default icon file is there when a test puts one).
class ProgramExportTest : public ExportDialogsTest {
 protected:
  void SetUp() override {
    ExportDialogsTest::SetUp();
    SetApplicationFolder(CString(m_dir.string().c_str()));
    m_icons = m_dir / "icons";
    ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/platform/gdiplus/icon_files.py", m_icons.string()}), 0);
    CAppSettings& app = CAppSettings::Instance();
    SetExportDefaults(app.m_exeExport, app.m_vstExport, app.m_vst3Export);
  }
  CString Icon(const char* name) const { return CString((m_icons / name).string().c_str()); }
  fs::path m_icons;
};

TEST_F(ProgramExportTest, DialogStartsFromSettingsStoredRecordsOrTheModule) {
  struct Case {
    const char* name;
    const char* label;
    const char* infoName;    // a plug-in information component in a sub-module, when not null
    const char* infoFolder;
    bool stored;
    const char* wantName;
    const char* wantFolder;  // null: the application settings' folder
  };
  const Case cases[] = {
      {"the application settings", "", nullptr, nullptr, false, nullptr, nullptr},
      {"the label names both", "Labelled", nullptr, nullptr, false, "Labelled", nullptr},
      {"the information component wins over the label", "Labelled", "Info Name", "/info/out", false, "Info Name", "/info/out"},
      {"empty information texts leave the label", "Labelled", "", "", false, "Labelled", nullptr},
      {"stored records win over all", "Labelled", "Info Name", "/info/out", true, "Stored", "/stored"},
  };
  const CExeExportPair app = CAppSettings::Instance().m_exeExport;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInstCustom* module = Module(root);
    module->SetLabel(c.label);
    if (c.infoName) {
      CInstCustom* inner = Module(module);
      CInst* info = Add(inner, CreatePrimitive(607, engine.get(), inner, 0, 0));
      ASSERT_NE(info, nullptr);
      inner->LinkChildren(Add(inner, new TextSource(inner, c.infoName)), 0, info, VstPluginInfoPins::In::kName);
      inner->LinkChildren(Add(inner, new TextSource(inner, c.infoFolder)), 0, info, VstPluginInfoPins::In::kOutputFolder);
    }
    if (c.stored) {
      CExeExportSettingsPair stored;
      stored.m_records = app;
      for (CExeExportSettings& r : stored.m_records) r.m_name = "Stored", r.m_folder = "/stored";
      engine->StoreExeExportSettings(module, stored);
    }
    ModalDialogRecorder recorder;
    CExportExecutableDlg dialog(module, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const ModalDialogRequest shown = recorder.Requests().at(0);
    EXPECT_EQ(shown.resourceId, 8700);
    EXPECT_EQ(Control(shown, ExeCtl::kName)->text, c.wantName ? c.wantName : app[0].m_name.str());
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(dialog.m_exe[static_cast<size_t>(r)].m_name, c.wantName ? c.wantName : app[0].m_name.str());
      EXPECT_EQ(dialog.m_exe[static_cast<size_t>(r)].m_folder, c.wantFolder ? c.wantFolder : app[r].m_folder.str());
    }
    // Every option box shows its flag.
    EXPECT_EQ(Control(shown, ExeCtl::kLaunch)->checked, app[0].m_launchOnCompletion);
    EXPECT_EQ(Control(shown, ExeCtl::kFullScreen)->checked, app[0].m_startFullScreen);
    EXPECT_EQ(Control(shown, ExeCtl::kUpx)->checked, app[0].m_applyUpx);
  }
}

TEST_F(ProgramExportTest, EnableRulesFollowEachRecordsExportBox) {
  CInstCustom* module = Module(root);
  // The defaults export 32-bit only: its row is on, the 64-bit row off.
  ModalDialogRecorder recorder;
  CExportExecutableDlg(module, nullptr).DoModal();
  const ModalDialogRequest shown = recorder.Requests().at(0);
  for (UINT id : {ExeCtl::kFolder32, ExeCtl::kBrowse32, ExeCtl::kChooseIcon32, ExeCtl::kDefaultIcon32})
    EXPECT_TRUE(Control(shown, id)->enabled) << id;
  for (UINT id : {ExeCtl::kFolder64, ExeCtl::kBrowse64, ExeCtl::kChooseIcon64, ExeCtl::kDefaultIcon64})
    EXPECT_FALSE(Control(shown, id)->enabled) << id;
  EXPECT_TRUE(Control(shown, IDOK)->enabled);

  struct Case {
    const char* name;
    std::map<int, std::string> values;
    int result;
  };
  const Case cases[] = {
      {"only 64: its folder and the name are enough, whatever the 32 folder holds",
       {{ExeCtl::kExport32, "0"}, {ExeCtl::kExport64, "1"}, {ExeCtl::kFolder64, "/x"}, {ExeCtl::kFolder32, ""}}, IDOK},
      {"a checked record without folder", {{ExeCtl::kExport64, "1"}, {ExeCtl::kFolder64, ""}}, IDCANCEL},
      {"no name", {{ExeCtl::kName, ""}}, IDCANCEL},
      {"nothing exported", {{ExeCtl::kExport32, "0"}}, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAppSettings& app = CAppSettings::Instance();
    // OK stored the last case in the settings and for its module.
    SetExportDefaults(app.m_exeExport, app.m_vstExport, app.m_vst3Export);
    ModalDialogRecorder answered;
    answered.QueueAnswer(TemplateDialogAnswer{c.values, IDOK});
    EXPECT_EQ(CExportExecutableDlg(Module(root), nullptr).DoModal(), c.result);
    EXPECT_EQ(answered.Refused().empty(), c.result == IDOK);
  }
}

TEST_F(ProgramExportTest, OkStoresBothRecordsWithTheSharedFieldsOfThe32Record) {
  CInstCustom* module = Module(root);
  CAppSettings& app = CAppSettings::Instance();
  app.m_exeExport[1].m_iconPath = Icon("png.ico");
  ModalDialogRecorder recorder;
  recorder.QueueAnswer(TemplateDialogAnswer{{{ExeCtl::kExport64, "1"},
                                             {ExeCtl::kFolder32, "/out/a\\\\"},
                                             {ExeCtl::kFolder64, "/out/b\\"},
                                             {ExeCtl::kName, "Prog"},
                                             {ExeCtl::kFullScreen, "1"},
                                             {ExeCtl::kLaunch, "0"},
                                             {ExeCtl::kUpx, "0"},
                                             {ExeCtl::kEmbedDlls, "1"},
                                             {ExeCtl::kDevicesMenu, "1"},
                                             {ExeCtl::kRightClickMenu, "1"},
                                             {ExeCtl::kEscapeQuits, "0"},
                                             {ExeCtl::kWaveTables, "0"},
                                             {ExeCtl::kDefaultAudio, "0"},
                                             {ExeCtl::kLoadingScreen, "0"}},
                                            IDOK});
  EXPECT_EQ(CExportExecutableDlg(module, nullptr).DoModal(), IDOK);
  const CExeExportPair& e = app.m_exeExport;
  // Leaving a folder field took one backslash, finishing another.
  EXPECT_EQ(e[0].m_folder, "/out/a");
  EXPECT_EQ(e[1].m_folder, "/out/b");
  EXPECT_TRUE(e[0].m_export);
  EXPECT_TRUE(e[1].m_export);
  // The 64 record keeps its own icon; everything else is the 32 record's.
  EXPECT_EQ(e[0].m_iconPath, GetIconFilePath());
  EXPECT_EQ(e[1].m_iconPath, Icon("png.ico"));
  for (const CExeExportSettings& r : e) {
    EXPECT_EQ(r.m_name, "Prog");
    EXPECT_TRUE(r.m_startFullScreen);
    EXPECT_FALSE(r.m_launchOnCompletion);
    EXPECT_FALSE(r.m_applyUpx);
    EXPECT_TRUE(r.m_embedAllDlls);
    EXPECT_TRUE(r.m_showDevicesMenu);
    EXPECT_TRUE(r.m_showRightClickMenu);
    EXPECT_FALSE(r.m_allowEscToQuit);
    EXPECT_FALSE(r.m_createWaveTableFiles);
    EXPECT_FALSE(r.m_startDefaultAudio);
    EXPECT_FALSE(r.m_showLoadingScreen);
  }
  const CExeExportSettingsPair* stored = FindExeExportSettings(*engine, module);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->m_records[1].m_folder, "/out/b");
  EXPECT_EQ(stored->m_records[1].m_name, "Prog");
  // Cancel stores nothing for another module.
  CInstCustom* other = Module(root);
  ModalDialogRecorder cancelled;
  cancelled.QueueAnswer(TemplateDialogAnswer{{{ExeCtl::kName, "Other"}}, IDCANCEL});
  EXPECT_EQ(CExportExecutableDlg(other, nullptr).DoModal(), IDCANCEL);
  EXPECT_EQ(FindExeExportSettings(*engine, other), nullptr);
  EXPECT_EQ(app.m_exeExport[0].m_name, "Prog");
}

TEST_F(ProgramExportTest, IconsFallBackToTheDefaultFile) {
  CInstCustom* module = Module(root);
  CAppSettings& app = CAppSettings::Instance();
  { std::ofstream(m_dir / "no-icon.ico") << "not an icon"; }
  const CString noIcon((m_dir / "no-icon.ico").string().c_str());
  app.m_exeExport[0].m_iconPath = noIcon;
  app.m_exeExport[1].m_iconPath = Icon("bmp24_mask.ico");
  {
    // No default icon file: the picture stays empty and the path is the default one.
    ModalDialogRecorder recorder;
    CExportExecutableDlg dialog(module, nullptr);
    dialog.DoModal();
    EXPECT_EQ(dialog.m_exe[0].m_iconPath, GetIconFilePath());
    EXPECT_EQ(dialog.GetShownIcon(0), nullptr);
    EXPECT_EQ(dialog.m_exe[1].m_iconPath, Icon("bmp24_mask.ico"));
    ASSERT_NE(dialog.GetShownIcon(1), nullptr);
    EXPECT_EQ(dialog.GetShownIcon(1)->GetWidth(), 5u);
  }
  // With a default icon file there, the fallback shows it.
  fs::copy_file(m_icons / "two_larger_wins.ico", m_dir / "icon.ico");
  ModalDialogRecorder recorder;
  CExportExecutableDlg dialog(module, nullptr);
  dialog.DoModal();
  EXPECT_EQ(dialog.m_exe[0].m_iconPath, GetIconFilePath());
  ASSERT_NE(dialog.GetShownIcon(0), nullptr);
  EXPECT_EQ(dialog.GetShownIcon(0)->GetWidth(), 24u);
  // SetIcon with an empty path is the default file; a file without icons falls back to it.
  dialog.SetIcon(1, CString());
  EXPECT_EQ(dialog.m_exe[1].m_iconPath, GetIconFilePath());
  dialog.SetIcon(1, Icon("png.ico"));
  EXPECT_EQ(dialog.m_exe[1].m_iconPath, Icon("png.ico"));
  EXPECT_EQ(dialog.GetShownIcon(1)->GetWidth(), 3u);
  dialog.SetIcon(1, Icon("truncated.ico"));
  EXPECT_EQ(dialog.m_exe[1].m_iconPath, GetIconFilePath());
  EXPECT_EQ(dialog.GetShownIcon(1)->GetWidth(), 24u);
}

TEST_F(ProgramExportTest, IconButtonsAskForAFileOrGoBackToTheDefault) {
  CInstCustom* module = Module(root);
  CAppSettings::Instance().m_exeExport[1].m_export = true;
  FileDialogRecorder files;
  files.QueueAnswer(Icon("png.ico").str());
  files.QueueAnswer((m_dir / "missing.ico").string());  // not there: nothing changes
  files.QueueAnswer(std::nullopt);                       // cancelled
  ModalDialogRecorder recorder;
  // Each button press ends the answer (the dialog then ends as Cancel); the dialog keeps its records.
  CExportExecutableDlg dialog(module, nullptr);
  recorder.QueueAnswer(TemplateDialogAnswer{{}, ExeCtl::kChooseIcon64});
  dialog.DoModal();
  EXPECT_EQ(dialog.m_exe[1].m_iconPath, Icon("png.ico"));
  EXPECT_EQ(dialog.m_exe[0].m_iconPath, GetIconFilePath());
  ASSERT_NE(dialog.GetShownIcon(1), nullptr);
  for (int i = 0; i < 2; ++i) {
    recorder.QueueAnswer(TemplateDialogAnswer{{}, ExeCtl::kChooseIcon64});
    dialog.DoModal();
    EXPECT_EQ(dialog.m_exe[1].m_iconPath, Icon("png.ico"));
  }
  const std::vector<FileDialogRequest> asked = files.Requests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, FileDialogKind::Open);
  EXPECT_EQ(asked[0].title, "Select an icon for your application");
  EXPECT_EQ(asked[0].defaultExtension, "ico");
  EXPECT_EQ(asked[0].fileName, "myicon.ico");
  EXPECT_EQ(asked[0].filter, "Icon Files (*.ico)|*.ico||");
  EXPECT_EQ(asked[0].flags, unsigned{OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING});
  recorder.QueueAnswer(TemplateDialogAnswer{{}, ExeCtl::kDefaultIcon64});
  dialog.DoModal();
  EXPECT_EQ(dialog.m_exe[1].m_iconPath, GetIconFilePath());
  EXPECT_EQ(dialog.GetShownIcon(1), nullptr);
}

// A message-box recorder that also notes the focus grab and the cursor while each box shows.
class SpanRecorder : public MessageBoxRecorder {
 public:
  int Show(const MessageBoxRequest& request) override {
    grabDuring.push_back(IsSchematicFocusGrabOn());
    cursorDuring.push_back(GetCursor());
    return MessageBoxRecorder::Show(request);
  }
  std::vector<bool> grabDuring;
  std::vector<CursorId> cursorDuring;
};

TEST_F(ProgramExportTest, RoadNamesTheRecordsItCannotWriteAndWritesNothing) {
  CInstCustom* module = Module(root);
  Value(module);
  const fs::path out = m_dir / "out";
  ASSERT_TRUE(IsSchematicFocusGrabOn());
  const CursorId cursorBefore = GetCursor();
  SpanRecorder boxes;
  ModalDialogRecorder recorder;
  recorder.SetFallbackAnswer(TemplateDialogAnswer{});
  recorder.QueueAnswer(TemplateDialogAnswer{
      {{ExeCtl::kExport32, "0"}, {ExeCtl::kExport64, "1"}, {ExeCtl::kFolder64, out.string()}, {ExeCtl::kName, "Road"}}, IDOK});
  EXPECT_FALSE(ExportExecutableOf(module, nullptr));
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_NE(boxes.Texts()[0].find("Program 64-bit"), std::string::npos);
  EXPECT_NE(boxes.Texts()[0].find((out / "Road (64)").string()), std::string::npos);
  EXPECT_EQ(boxes.Texts()[0].find("32-bit"), std::string::npos);
  // The message came in the writing span: the focus grab off, the wait cursor on; both back after.
  EXPECT_EQ(boxes.grabDuring, (std::vector<bool>{false}));
  EXPECT_EQ(boxes.cursorDuring, (std::vector<CursorId>{IDC_WAIT}));
  EXPECT_TRUE(IsSchematicFocusGrabOn());
  EXPECT_EQ(GetCursor(), cursorBefore);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_NE(FindExeExportSettings(*engine, module), nullptr);

  // Cancel ends with nothing: no message.
  boxes.Clear();
  ModalDialogRecorder cancelled;
  EXPECT_FALSE(ExportExecutableOf(module, nullptr));
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(cancelled.Requests().size(), 1u);

  // An existing target asks first; declining ends before the message.
  fs::create_directories(out);
  { std::ofstream(out / "Road (64)") << "old"; }
  ModalDialogRecorder declined;
  declined.QueueAnswer(TemplateDialogAnswer{{}, IDOK});
  declined.QueueAnswer(TemplateDialogAnswer{{}, IDCANCEL});
  EXPECT_FALSE(ExportExecutableOf(module, nullptr));
  std::vector<int> templates;
  for (const ModalDialogRequest& r : declined.Requests()) templates.push_back(r.resourceId);
  EXPECT_EQ(templates, (std::vector<int>{8700, 7200}));
  EXPECT_TRUE(boxes.Texts().empty());
  std::ifstream old(out / "Road (64)");
  std::string text;
  old >> text;
  EXPECT_EQ(text, "old");

  // The module's entry runs the same road once the editor installed it.
  InstallProgramExport();
  ModalDialogRecorder entry;
  EXPECT_FALSE(module->ExportExecutable());
  ASSERT_EQ(entry.Requests().size(), 1u);
  EXPECT_EQ(entry.Requests()[0].resourceId, 8700);
}

TEST_F(ProgramExportTest, PluginRoadWritesWithTheFocusGrabOffAndTheWaitCursor) {
  // The plug-in road holds both while it writes; once the plug-in is written they are back.
  { std::ofstream(m_dir / "libtarnwick_vst2.so", std::ios::binary) << "TEMPLATE"; }
  CInstCustom* module = Module(root);
  Value(module);
  SetSchematicFocusGrab(true);
  const CursorId cursorBefore = SetCursor(IDC_ARROW);
  MessageBoxRecorder boxes;
  ModalDialogRecorder recorder;
  recorder.SetFallbackAnswer(TemplateDialogAnswer{});
  recorder.QueueAnswer(TemplateDialogAnswer{
      {{Vst2Ctl::kExport32, "0"}, {Vst2Ctl::kExport64, "1"}, {Vst2Ctl::kFolder64, (m_dir / "vst").string()}, {Vst2Ctl::kName, "P"}},
      Vst2Ctl::kExport});
  EXPECT_TRUE(ExportVstPluginOf(module, nullptr));
  EXPECT_TRUE(fs::exists(m_dir / "vst" / "P (64).so"));
  EXPECT_TRUE(IsSchematicFocusGrabOn());
  EXPECT_EQ(GetCursor(), IDC_ARROW);
  SetCursor(cursorBefore);
}

}  // namespace
