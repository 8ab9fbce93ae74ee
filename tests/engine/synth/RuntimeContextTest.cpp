// Run-time context: trigger-limit modes, the host's play state, user libraries; and the
// impossible-state reports off the UI thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "engine/support/ImpossibleState.h"
#include "engine/core/Listeners.h"
#include "engine/core/UserLibrary.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/UiThread.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/kit/EngineTestKit.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

// Setting 1 selects the high limits, 1000 with 10 extra; the other settings tried here select 20
// with 1 extra.
TEST(RuntimeContext, TriggerLimitSettingSelectsTheLimits) {
  CFakeEngineSettings settings;
  // The setting is a mode and not a number of triggers: 1000 as a setting still gives the limit
  // 20.
  const struct { int32_t setting; int32_t limit, extra; } cases[] = {{1, 1000, 10}, {1000, 20, 1}, {0, 20, 1}, {2, 20, 1}};
  for (const auto& c : cases) {
    // Set before the context is built, because the constructor is what takes the setting over. The
    // limits are then read through a free function, not through the context.
    settings.triggerLimit = c.setting;
    CRuntimeContext context;
    EXPECT_EQ(GetTriggerLimits().limit, c.limit) << c.setting;
    EXPECT_EQ(GetTriggerLimits().extra, c.extra) << c.setting;
  }
  CRuntimeContext context;
  context.SetTriggerLimitMode(0);
  EXPECT_EQ(GetTriggerLimits().limit, 20);
}

namespace {

// Keeps marks and notifications apart: a change of the host's play state only marks a follower,
// while NotifyPlayStateListeners calls OnPlayStateChanged.
class CPlayFollower : public IPlayStateListener {
 public:
  explicit CPlayFollower(CInst* c) : component(c) {}
  CInst* GetPlayStateComponent() override { return component; }
  void MarkPlayStateChanged() override { ++marks; }
  void OnPlayStateChanged() override { ++fired; }
  CInst* component;
  int marks = 0;
  int fired = 0;
};

}  // namespace

TEST(RuntimeContext, HostPlayStateChangesPostOneEventPerFollower) {
  CFakeSynth synth;
  CInstCustom root(1, synth.AsSynth(), nullptr, 0, 0);
  CTestInst* a = Add(&root, new CTestInst(&root));
  CTestInst* b = Add(&root, new CTestInst(&root));
  CPlayFollower fa(a), fb(b);
  CRuntimeContext& context = *synth.runtime;
  context.AddPlayStateListener(&fa);
  context.AddPlayStateListener(&fb);
  context.AddPlayStateListener(&fa);  // once only
  context.SetAllSoundOffLatch(true);
  // A new context counts as not playing, so this is no change; it posts nothing and leaves the
  // sound-off latch set.
  context.SetHostPlaying(false);  // unchanged: nothing
  EXPECT_TRUE(synth.playStateEvents.empty());
  EXPECT_TRUE(context.GetAllSoundOffLatch());
  context.SetHostPlaying(true);
  // One event for each of the two followers, in the order they were added; the repeated adding of
  // fa brings no third.
  ASSERT_EQ(synth.playStateEvents.size(), 2u);
  EXPECT_EQ(synth.playStateEvents[0].component, a);
  EXPECT_TRUE(synth.playStateEvents[0].playing);
  // The start of playing released the latch that the unchanged call above had left alone.
  EXPECT_FALSE(context.GetAllSoundOffLatch());
  context.SetHostPlaying(true);
  EXPECT_EQ(synth.playStateEvents.size(), 2u);
  context.SetHostPlaying(false);
  ASSERT_EQ(synth.playStateEvents.size(), 4u);
  // Events 2 and 3 belong to the stop, so the last one must say that nothing plays.
  EXPECT_FALSE(synth.playStateEvents[3].playing);
  // Only real changes mark: one start and one stop make 2, though SetHostPlaying was called four
  // times.
  EXPECT_EQ(fa.marks, 2);
  context.NotifyPlayStateListeners();
  EXPECT_EQ(fb.fired, 1);
}

namespace {

// A schematic folder holding a copy of the test library, and the copy's name.
struct LibraryFolder {
  // Made by the member initializer, so the folder exists before the constructor body copies into
  // it.
  std::string folder = twtest::MakeTempSubdir("schematic");
  LibraryFolder() {
    fs::create_directories(folder + "/libs");
    fs::copy_file(TW_TEST_USERLIB, folder + "/libs/user.so");
    // The copy at the top makes libs/../user.so name a real file, so its refusal comes from the
    // climbing part and not from a missing file.
    fs::copy_file(TW_TEST_USERLIB, folder + "/user.so");
  }
};

}  // namespace

TEST(UserLibrary, NamesResolveOnlyInsideTheSchematicFolder) {
  // The run mode is process-wide and changes how names resolve, so it is set here instead of
  // relying on the test before.
  SetRunMode(ERunMode::Editor);
  LibraryFolder lib;
  const CString folder(lib.folder);
  EXPECT_EQ(ResolveUserLibraryPath("user.so", folder), lib.folder + "/user.so");
  // Backslashes from a Windows schematic are read as folder separators.
  EXPECT_EQ(ResolveUserLibraryPath("libs\\user.so", folder), lib.folder + "/libs/user.so");
  // An absolute path to an existing file is taken as it is and needs no schematic folder.
  EXPECT_EQ(ResolveUserLibraryPath(CString(TW_TEST_USERLIB), CString()), std::string(TW_TEST_USERLIB));
  // Refused: climbing out, no folder, a relative folder, a missing file.
  EXPECT_EQ(ResolveUserLibraryPath("libs/../user.so", folder), "");
  EXPECT_EQ(ResolveUserLibraryPath("../schematic/user.so", CString(lib.folder + "/libs")), "");
  EXPECT_EQ(ResolveUserLibraryPath("user.so", CString()), "");
  EXPECT_EQ(ResolveUserLibraryPath("user.so", "relative/folder"), "");
  EXPECT_EQ(ResolveUserLibraryPath("other.so", folder), "");
  // The same relative name is found only when the folder it is relative to is given.
  EXPECT_FALSE(ExternalDllExists("libs/user.so"));
  EXPECT_TRUE(ExternalDllExists("libs/user.so", folder));
}

TEST(UserLibrary, BareNamesNextToThePlugin) {
  LibraryFolder lib;
  SetPluginFilePath(lib.folder + "/libs/plugin.so");
  SetRunMode(ERunMode::Editor);
  // In the editor the plug-in's folder is not searched, even though a plug-in path has been set.
  EXPECT_EQ(ResolveUserLibraryPath("C:\\Users\\x\\user.so", CString()), "");
  SetRunMode(ERunMode::Vst2Plugin);
  EXPECT_EQ(ResolveUserLibraryPath("C:\\Users\\x\\user.so", CString()), lib.folder + "/libs/user.so");
  EXPECT_EQ(ResolveUserLibraryPath("..", CString()), "");
  // Mode and plug-in path are both process-wide and would otherwise change how later tests resolve
  // names.
  SetRunMode(ERunMode::Editor);
  SetPluginFilePath("");
}

TEST(UserLibrary, FunctionsAreFoundInTheSymbolTableWithoutLoading) {
  LibraryFolder lib;
  const CString folder(lib.folder);
  EXPECT_TRUE(ExternalDllHasFunction("user.so", "tw_test_add", folder));
  EXPECT_TRUE(ExternalDllHasFunction("user.so", "tw_test_name", folder));
  EXPECT_FALSE(ExternalDllHasFunction("user.so", "tw_test_hidden", folder));
  // A name must match in full: tw_test begins several symbols of the library but is none itself.
  EXPECT_FALSE(ExternalDllHasFunction("user.so", "tw_test", folder));
  EXPECT_FALSE(ExternalDllHasFunction("missing.so", "tw_test_add", folder));
  // A Windows image or a text file is no library.
  twtest::WriteFileBytes(lib.folder + "/win.dll", {'M', 'Z', 0x90, 0, 3, 0, 0, 0});
  // A file that exists but starts with the MZ mark of a Windows image is turned down by the symbol
  // search as well as by the loader.
  EXPECT_FALSE(ExternalDllHasFunction("win.dll", "tw_test_add", folder));
  EXPECT_EQ(LoadUserLibrary(lib.folder + "/win.dll"), nullptr);
  EXPECT_EQ(LoadUserLibrary("user.so"), nullptr);  // never through a search path
}

TEST(UserLibrary, ContextLoadsEachNameOnceByAbsolutePath) {
  SetRunMode(ERunMode::Editor);
  LibraryFolder lib;
  CRuntimeContext context;
  // Needed before the first lookup, since libs/user.so is relative to this folder.
  context.SetSchematicFolder(CString(lib.folder));
  bool loaded = false;
  auto add = reinterpret_cast<int (*)(int, int)>(context.GetDllFunction("libs/user.so", "tw_test_add", &loaded));
  ASSERT_TRUE(loaded);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  // The flag reports the library and the return value reports the function: here the library is
  // loaded but has no such function, so the result is null and the flag stays true.
  EXPECT_EQ(context.GetDllFunction("libs/user.so", "nothing_here", &loaded), nullptr);
  EXPECT_TRUE(loaded);
  // A name that is not next to the schematic is refused.
  EXPECT_EQ(context.GetDllFunction("elsewhere.so", "tw_test_add", &loaded), nullptr);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(context.IsDllLoaded("elsewhere.so"));
  CFakeSynth synth;
  // After this the pointer in add leads into an unloaded library and must not be called again.
  context.UnloadDll("libs/user.so", &synth);
  EXPECT_FALSE(context.IsDllLoaded("libs/user.so"));
  // The engine is told the name as the schematic wrote it, not the absolute path it was loaded
  // from.
  EXPECT_EQ(synth.unloadedDlls, std::vector<CString>{"libs/user.so"});
  // Outside the editor nothing is unloaded.
  context.GetDllFunction("libs/user.so", "tw_test_add", &loaded);
  // The library has been loaded again under the editor mode, so only the change of mode can make
  // the next unload do nothing.
  SetRunMode(ERunMode::Vst2Plugin);
  context.UnloadDll("libs/user.so", &synth);
  EXPECT_TRUE(context.IsDllLoaded("libs/user.so"));
  SetRunMode(ERunMode::Editor);
}

namespace {

// A UI thread that is some other thread: work is queued, not run.
class CQueuedUi : public IUiThreadDispatcher {
 public:
  // Answering false makes even the test's own thread count as a foreign one, so no second thread
  // is needed.
  bool IsUiThread() const override { return false; }
  void Post(std::function<void()> work) override { queued.push_back(std::move(work)); }
  std::vector<std::function<void()>> queued;
};

}  // namespace

TEST(ImpossibleState, ReportedOffTheUiThreadIsQueued) {
  MessageBoxRecorder boxes;
  CQueuedUi ui;
  // The dispatcher is process-wide and ui is a local object, so the previous one has to return
  // before this test ends.
  IUiThreadDispatcher* previous = SetUiThreadDispatcher(&ui);
  ReportImpossibleState("CInstAllIn::R2L_GetFloat> m_inIndex==-1");
  EXPECT_TRUE(boxes.Texts().empty());  // the caller returned at once
  ASSERT_EQ(ui.queued.size(), 1u);
  SetUiThreadDispatcher(previous);
  // Runs the queued work by hand, as the UI thread would; only now does the box appear, and it is
  // marked as posted.
  ui.queued[0]();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "CInstAllIn::R2L_GetFloat> m_inIndex==-1");
  EXPECT_TRUE(boxes.Boxes()[0].posted);
}

namespace {

// Gives the abstract end point empty bodies, so that only registering and unregistering are under
// test.
class CTestEndPoint : public IStreamEndPoint {
 public:
  using IStreamEndPoint::IStreamEndPoint;
  void EndPointCompile(TriggerId, int, uint8_t*, int32_t*) override {}
  void EndPointAllocateOffsets(TriggerId, int32_t*) override {}
  void EndPointInit(TriggerId, CMonoSoundProcess*) override {}
};

}  // namespace

TEST(Listeners, RegisterWithTheirEngineOnly) {
  CFakeSynth synth;
  CTestEndPoint endPoint(synth.AsSynth());
  endPoint.Register();
  // Registering twice leaves a single entry, so the one Unregister below empties the list.
  endPoint.Register();
  EXPECT_EQ(synth.streamEndPoints.size(), 1u);
  endPoint.Unregister();
  EXPECT_TRUE(synth.streamEndPoints.empty());
  // An end point without an engine has nowhere to register; both calls must simply return.
  CTestEndPoint loose(nullptr);
  loose.Register();  // nothing fails
  loose.Unregister();
}

TEST(UserLibrary, SymbolsAreFoundWithoutSectionHeaders) {
  LibraryFolder lib;
  // The same library with its section header table taken away (as stripping tools leave it).
  std::vector<uint8_t> image = twtest::ReadFileBytes(TW_TEST_USERLIB);
  // A 64-bit ELF header is 64 bytes long, so this check keeps the two fills below inside the
  // image.
  ASSERT_GT(image.size(), 64u);
  // Only the header's references to the section table are cleared; the program headers stay, and
  // through them the dynamic symbols can still be reached.
  std::fill(image.begin() + 0x28, image.begin() + 0x30, 0);  // e_shoff
  std::fill(image.begin() + 0x3C, image.begin() + 0x40, 0);  // e_shnum, e_shstrndx
  twtest::WriteFileBytes(lib.folder + "/bare.so", image);
  EXPECT_TRUE(ElfDefinesDynamicSymbol(lib.folder + "/bare.so", "tw_test_add"));
  EXPECT_TRUE(ElfDefinesDynamicSymbol(lib.folder + "/bare.so", "tw_test_name"));
  EXPECT_FALSE(ElfDefinesDynamicSymbol(lib.folder + "/bare.so", "tw_test_hidden"));
  // Truncated images are refused without reading past their end.
  image.resize(0x48);
  // 0x48 is 72 bytes: the whole 64-byte header and 8 bytes more. The header still reads well, but
  // the tables it points to lie past the end.
  twtest::WriteFileBytes(lib.folder + "/cut.so", image);
  EXPECT_FALSE(ElfDefinesDynamicSymbol(lib.folder + "/cut.so", "tw_test_add"));
}

TEST(UserLibrary, AgreesWithNmOnASystemLibrary) {
  // GNU nm lists the defined dynamic symbols; every global or weak one must be found, with and
  // without the section headers.
  const std::string libm = "/lib/x86_64-linux-gnu/libm.so.6";
  if (!fs::exists(libm)) GTEST_SKIP() << "no libm";
  std::string listing;
  // With --defined-only each line has an address, a kind and a name, which the loop below relies
  // on when it reads three words at a time.
  ASSERT_EQ(twtest::RunCommand({"nm", "-D", "--defined-only", libm}, &listing), 0);
  LibraryFolder lib;
  std::vector<uint8_t> image = twtest::ReadFileBytes(libm);
  std::fill(image.begin() + 0x28, image.begin() + 0x30, 0);
  std::fill(image.begin() + 0x3C, image.begin() + 0x40, 0);
  twtest::WriteFileBytes(lib.folder + "/libm-bare.so", image);
  std::istringstream lines(listing);
  std::string address, kind, name;
  int checked = 0;
  while (lines >> address >> kind >> name) {
    // Keeps functions (T), weak symbols (W), indirect functions (i) and data (D); other kinds are
    // passed over.
    if (kind != "T" && kind != "W" && kind != "i" && kind != "D") continue;
    // nm may add a version after the name, so name@@VERSION is cut to name. Without an @, find
    // gives npos and the whole name stays.
    const std::string plain = name.substr(0, name.find('@'));
    // Looks up one symbol in twenty (numbers 0, 20, 40 and so on) to keep the test short. The
    // counter rises for the skipped ones too.
    if (checked++ % 20 != 0) continue;
    EXPECT_TRUE(ElfDefinesDynamicSymbol(libm, plain.c_str())) << plain;
    EXPECT_TRUE(ElfDefinesDynamicSymbol(lib.folder + "/libm-bare.so", plain.c_str())) << plain;
  }
  // Guards against an empty or misread listing, with which the loop would pass without looking up
  // anything. Over 100 listed symbols mean at least six lookups in each file.
  EXPECT_GT(checked, 100);
  // printf is defined by the C library and not by libm, so the search must not report it.
  EXPECT_FALSE(ElfDefinesDynamicSymbol(libm, "printf"));
}
