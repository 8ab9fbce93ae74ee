// The entry's process-wide work: payload read from the library's own file, one pending stream per
// instance, the run mode, the once-per-process start hooks, and null for every failure.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "plugin/vst2/PluginEntry.h"
#include "tests/plugin/vst2/Vst2TestKit.h"
#include "tests/support/TestSupport.h"

using namespace vst2test;

namespace {

int g_startCalls = 0;
void CountStart() { ++g_startCalls; }

std::unique_ptr<IVst2Engine> MakeEngine() { return std::make_unique<CFakeVst2Engine>(); }

// A file with the given specs as payload items "a.twq", "b.twq", ... after some template bytes,
// then the given files as library items named by their paths.
std::string MakePluginFile(const std::string& name, const std::vector<StreamSpec>& specs,
                           const std::vector<std::string>& libraries = {}) {
  const std::string dir = twtest::MakeTempSubdir(name);
  const std::string templatePath = dir + "/template.bin";
  twtest::WriteFileBytes(templatePath, std::vector<uint8_t>(100, 0x42));
  std::vector<std::unique_ptr<CMemFile>> streams;
  CPluginPayload payload{CString(templatePath), CString(dir)};
  char item = 'a';
  for (const StreamSpec& spec : specs) {
    streams.push_back(MakeStream(spec));
    payload.AddItem(streams.back().get(), CString(std::string(1, item++) + ".twq"));
  }
  for (const std::string& library : libraries) EXPECT_TRUE(payload.AddFileItem(CString(library)));
  const std::string path = dir + "/plugin.so";
  if (!specs.empty()) {
    EXPECT_EQ(payload.WriteToFile(CString(path)), CPluginPayload::kWritten);
  } else {
    twtest::WriteFileBytes(path, std::vector<uint8_t>(100, 0x42));
  }
  return path;
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count - 1;  // the directory's own
}

class PluginEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPluginEntryState();
    SetVst2EngineFactory(&MakeEngine);
    host.timeInfo = false;
    FakeHost::Current() = &host;
  }
  void TearDown() override {
    ResetPluginEntryState();
    SetPluginFilePath("");
    SetRunMode(ERunMode::Editor);
  }
  FakeHost host;
};

TEST_F(PluginEntryTest, FileWithoutPayloadGivesNull) {
  SetPluginFilePath(MakePluginFile("bare", {}));
  twtest::DebugCapture debug;
  EXPECT_EQ(PluginMain(&FakeHost::Callback), nullptr);
  EXPECT_NE(debug.Text().find("File corrupted!"), std::string::npos);
  EXPECT_FALSE(IsPluginPayloadLoaded());
  SetPluginFilePath("");
  EXPECT_EQ(PluginMain(&FakeHost::Callback), nullptr);
}

TEST_F(PluginEntryTest, EachInstanceReadsThePayloadAgainAndStartHooksRunOnce) {
  AddProcessStartHook(&CountStart);
  SetPluginFilePath(MakePluginFile("twice", {DefaultSpec()}));
  const int before = g_startCalls;
  AEffect* a = PluginMain(&FakeHost::Callback);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(RunMode, ERunMode::Vst2Plugin);
  EXPECT_FALSE(IsPluginPayloadLoaded());  // consumed by the instance
  AEffect* b = PluginMain(&FakeHost::Callback);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(g_startCalls - before, 1);
  EXPECT_EQ(GetEntryCallCount(), 2);
  a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
  b->dispatcher(b, effClose, 0, 0, nullptr, 0.0f);
  // Also after every instance closed, the hooks do not run again.
  AEffect* c = PluginMain(&FakeHost::Callback);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(g_startCalls - before, 1);
  c->dispatcher(c, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(PluginEntryTest, HostRefusingTheVersionLeavesTheStreamPending) {
  SetPluginFilePath(MakePluginFile("refused", {DefaultSpec()}));
  host.version = 0;
  EXPECT_EQ(PluginMain(&FakeHost::Callback), nullptr);
  EXPECT_TRUE(IsPluginPayloadLoaded());
  CMemFile* pending = GetPendingSchematicStream();
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(PluginMain(&FakeHost::Callback), nullptr);
  EXPECT_EQ(GetPendingSchematicStream(), pending);  // not read again
  host.version = 2400;
  AEffect* e = PluginMain(&FakeHost::Callback);
  ASSERT_NE(e, nullptr);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(PluginEntryTest, LastSchematicItemOfTheDirectoryIsUsedAndCountsPassAsSigned) {
  StreamSpec first = DefaultSpec();
  first.header.effectName = "First";
  StreamSpec last = DefaultSpec();
  last.header.effectName = "Last";
  last.header.numPrograms = 40000;
  SetPluginFilePath(MakePluginFile("two", {first, last}));
  AEffect* e = PluginMain(&FakeHost::Callback);
  ASSERT_NE(e, nullptr);
  char name[65] = {};
  e->dispatcher(e, effGetEffectName, 0, 0, name, 0.0f);
  EXPECT_STREQ(name, "Last");
  EXPECT_EQ(e->numPrograms, -25536);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(PluginEntryTest, DamagedStreamGivesNullAndLeavesNothingPending) {
  StreamSpec spec = DefaultSpec();
  spec.schematic.parameters.resize(5000);  // beyond what a test record may hold
  SetPluginFilePath(MakePluginFile("damaged", {spec}));
  EXPECT_EQ(PluginMain(&FakeHost::Callback), nullptr);
  EXPECT_FALSE(IsPluginPayloadLoaded());
}

// Each instance loads its own copy of the payload's library (one memory file each) and unloads
// it when it closes; a schematic that does not load unloads the copy at once.
TEST_F(PluginEntryTest, EachInstanceHoldsItsOwnLibraryCopyUntilItCloses) {
  SetPluginFilePath(MakePluginFile("library", {DefaultSpec()}, {TW_TEST_MEMORY_LIB}));
  const int before = OpenDescriptors();
  AEffect* a = PluginMain(&FakeHost::Callback);
  ASSERT_NE(a, nullptr);
  AEffect* b = PluginMain(&FakeHost::Callback);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(OpenDescriptors(), before + 2);
  a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(OpenDescriptors(), before + 1);
  b->dispatcher(b, effClose, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(OpenDescriptors(), before);
  for (int i = 0; i < 50; ++i) {
    AEffect* e = PluginMain(&FakeHost::Callback);
    ASSERT_NE(e, nullptr);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  }
  EXPECT_EQ(OpenDescriptors(), before);

  StreamSpec damaged = DefaultSpec();
  damaged.schematic.parameters.resize(5000);
  SetPluginFilePath(MakePluginFile("library-damaged", {damaged}, {TW_TEST_MEMORY_LIB}));
  EXPECT_EQ(PluginMain(&FakeHost::Callback), nullptr);
  EXPECT_EQ(OpenDescriptors(), before);
}

// With no descriptor left for the library's memory file (nor a temporary file), the instance is
// refused with the reason, instead of opening without its library.
TEST_F(PluginEntryTest, ALibraryThatCannotBeLoadedRefusesTheInstance) {
  SetPluginFilePath(MakePluginFile("no-descriptors", {DefaultSpec()}, {TW_TEST_MEMORY_LIB}));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 1024);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Every descriptor taken but one, which the plug-in file itself gets.
  std::vector<int> taken;
  for (int fd; (fd = dup(2)) >= 0;) taken.push_back(fd);
  close(taken.back());
  taken.pop_back();
  twtest::DebugCapture debug;
  AEffect* e = PluginMain(&FakeHost::Callback);
  for (int fd : taken) close(fd);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(e, nullptr);
  if (e) e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  EXPECT_NE(debug.Text().find("plug-in refused: the payload of the plug-in file: the library "), std::string::npos)
      << debug.Text();
  EXPECT_NE(debug.Text().find("could not be loaded: no memory file or temporary file could be written"),
            std::string::npos)
      << debug.Text();
  EXPECT_FALSE(IsPluginPayloadLoaded());
  // With descriptors back, the next instance loads it.
  e = PluginMain(&FakeHost::Callback);
  ASSERT_NE(e, nullptr);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

// A Windows library in the payload cannot be loaded on this platform at all: the instance opens
// and says so; the library keeps its empty entry.
TEST_F(PluginEntryTest, AWindowsLibraryIsReportedAndLeftOut) {
  const std::string dll = twtest::MakeTempSubdir("windows-dll") + "/user.dll";
  std::vector<uint8_t> image(512, 0);
  image[0] = 'M';
  image[1] = 'Z';
  twtest::WriteFileBytes(dll, image);
  SetPluginFilePath(MakePluginFile("windows-library", {DefaultSpec()}, {dll}));
  twtest::DebugCapture debug;
  AEffect* e = PluginMain(&FakeHost::Callback);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(debug.Text().find("the library " + dll + " of the payload is not loaded: a Windows PE image"),
            std::string::npos)
      << debug.Text();
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
