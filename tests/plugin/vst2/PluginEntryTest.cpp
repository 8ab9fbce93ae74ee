// The entry's process-wide work: payload read from the library's own file, one pending stream per
// instance, the run mode, the once-per-process start hooks, and null for every failure.
#include <gtest/gtest.h>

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

// A file with the given specs as payload items "a.twq", "b.twq", ... after some template bytes.
std::string MakePluginFile(const std::string& name, const std::vector<StreamSpec>& specs) {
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
  const std::string path = dir + "/plugin.so";
  if (!specs.empty()) {
    EXPECT_EQ(payload.WriteToFile(CString(path)), CPluginPayload::kWritten);
  } else {
    twtest::WriteFileBytes(path, std::vector<uint8_t>(100, 0x42));
  }
  return path;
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

}  // namespace
