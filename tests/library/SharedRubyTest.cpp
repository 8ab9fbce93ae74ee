// Several exported plug-ins with Ruby components in one host process: each is its own copy of the
// template loaded RTLD_LOCAL, all share the process's one interpreter. Each copy's script must
// drive its own outputs, while the others run beside it and after any of them is closed; a copy
// from a build whose work items differ must say so and stay silent without harming the others.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/MinimalVstHost.h"

namespace shared_ruby_test {

constexpr int kBlock = 256;

VstIntPtr Call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// The Ruby demo exported under its own file name: the schematic's first parameter is the level of
// the frames its script sends to both outputs.
std::string ExportRubyDemo(const std::string& name) {
  const std::string path = twtest::MakeTempSubdir("shared_" + name) + "/" + name + ".so";
  EXPECT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, path, "--demo", "ruby", "--name", name}), 0);
  return path;
}

struct Plugin {
  std::string path;
  void* handle = nullptr;
  AEffect* e = nullptr;
  float level = 0.0f;
  float lastPeak = -1.0f;
  std::vector<std::vector<float>> in, out;

  bool Open() {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      ADD_FAILURE() << dlerror();
      return false;
    }
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
    e = entry ? entry(&twtest::MinimalVstHost) : nullptr;
    if (!e) return false;
    Call(e, effOpen);
    Call(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Call(e, effSetBlockSize, 0, kBlock);
    Call(e, effMainsChanged, 0, 1);
    in.assign(static_cast<size_t>(e->numInputs), std::vector<float>(kBlock, 0.0f));
    out.assign(static_cast<size_t>(e->numOutputs), std::vector<float>(kBlock, 0.0f));
    return e->numOutputs >= 2;
  }

  void SetLevel(float value) {
    level = value;
    e->setParameter(e, 0, value);
  }

  // One block; its peak over both outputs.
  float Render() {
    std::vector<float*> ip, op;
    for (auto& c : in) ip.push_back(c.data());
    for (auto& c : out) op.push_back(c.data());
    e->processReplacing(e, ip.data(), op.data(), kBlock);
    float peak = 0.0f;
    for (auto& c : out)
      for (float x : c) peak = std::max(peak, std::fabs(x));
    return lastPeak = peak;
  }

  bool AtLevel() const { return std::fabs(lastPeak - level) < 1e-4f; }

  void Close() {
    Call(e, effMainsChanged, 0, 0);
    Call(e, effClose);
    dlclose(handle);
    e = nullptr;
  }
};

// Renders the open plug-ins block by block in turn until each peaks at its level (at most 30 s),
// then 50 blocks more in which every block must stay there. Silent ones must stay at zero.
void RunInterleaved(std::vector<Plugin*> open, const std::vector<Plugin*>& silent = {}) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool all = false;
  while (!all && std::chrono::steady_clock::now() < deadline) {
    all = true;
    for (Plugin* p : open) all = (p->Render(), p->AtLevel()) && all;
    for (Plugin* p : silent) ASSERT_EQ(p->Render(), 0.0f) << p->path;
  }
  for (Plugin* p : open) ASSERT_TRUE(p->AtLevel()) << p->path << " peaks at " << p->lastPeak << ", not " << p->level;
  for (int block = 0; block < 50; ++block) {
    for (Plugin* p : open) ASSERT_TRUE((p->Render(), p->AtLevel())) << p->path << " left its level: " << p->lastPeak;
    for (Plugin* p : silent) ASSERT_EQ(p->Render(), 0.0f) << p->path;
  }
}

// Copies opened one after the other at their own levels and run interleaved, then at once on
// threads of their own; then closed in
// `closeOrder`, the remaining ones given new levels after each close, which only their scripts
// can carry to their outputs.
void RunCopies(const std::vector<float>& levels, const std::vector<size_t>& closeOrder) {
  unsetenv("DISPLAY");
  std::vector<Plugin> plugins(levels.size());
  for (size_t i = 0; i < plugins.size(); ++i) {
    plugins[i].path = ExportRubyDemo("RubyCopy" + std::to_string(i));
    ASSERT_TRUE(plugins[i].Open()) << plugins[i].path;
    plugins[i].SetLevel(levels[i]);
  }
  std::vector<Plugin*> open;
  for (Plugin& p : plugins) open.push_back(&p);
  RunInterleaved(open);
  // Then each on a thread of its own, as a host's audio threads render them, all posting at once.
  {
    std::vector<std::thread> threads;
    for (Plugin* p : open) {
      p->SetLevel(p->level * 0.5f + 0.1f);
      threads.emplace_back([p] { RunInterleaved({p}); });
    }
    for (std::thread& t : threads) t.join();
  }
  for (size_t closing : closeOrder) {
    plugins[closing].Close();
    std::erase(open, &plugins[closing]);
    for (Plugin* p : open) p->SetLevel(p->level * 0.5f + 0.05f);
    RunInterleaved(open);
  }
}

TW_CHILD_TEST(SharedRubyChild, TwoCopies) { RunCopies({0.7f, 0.3f}, {1, 0}); }
TW_CHILD_TEST(SharedRubyChild, ThreeClosedInReverse) { RunCopies({0.7f, 0.3f, 0.55f}, {2, 1, 0}); }
// The copy that started the interpreter goes first.
TW_CHILD_TEST(SharedRubyChild, ThreeClosedServingFirst) { RunCopies({0.7f, 0.3f, 0.55f}, {0, 2, 1}); }

TEST(SharedRubyTest, CopiesShareTheInterpreterAndCloseInAnyOrder) {
  twtest::RunChildTest("SharedRubyChild", "TwoCopies");
  twtest::RunChildTest("SharedRubyChild", "ThreeClosedInReverse");
  twtest::RunChildTest("SharedRubyChild", "ThreeClosedServingFirst");
}

// A build's work-item interface is marked by an eight-letter tag and the interface's number after
// it; a copy whose number differs stands for a plug-in exported by another build.
void MarkAnotherInterface(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string tag = "TWRUBYWI";
  const size_t at = bytes.find(tag);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(tag, at + 1), std::string::npos) << "the tag is not unique";
  uint32_t number;
  std::memcpy(&number, bytes.data() + at + tag.size(), sizeof number);
  ASSERT_GT(number, 0u);
  number += 1;
  std::memcpy(bytes.data() + at + tag.size(), &number, sizeof number);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TW_CHILD_TEST(SharedRubyChild, OtherBuildRefused) {
  unsetenv("DISPLAY");
  Plugin first, other;
  first.path = ExportRubyDemo("RubyFirst");
  other.path = ExportRubyDemo("RubyOther");
  MarkAnotherInterface(other.path);
  ASSERT_TRUE(first.Open());
  first.SetLevel(0.7f);
  RunInterleaved({&first});

  // The refusal goes to the component and, with no display, to the error stream.
  const std::string log = twtest::TempDir() + "/other-stderr.txt";
  fflush(stderr);
  const int saved = dup(2);
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 2);
  close(fd);
  const bool opened = other.Open();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  ASSERT_TRUE(opened);
  EXPECT_NE(ReadFile(log).find("Another build's Ruby interpreter serves this process"), std::string::npos)
      << ReadFile(log);

  other.SetLevel(0.4f);
  first.SetLevel(0.25f);
  RunInterleaved({&first}, {&other});
  other.Close();
  first.SetLevel(0.6f);
  RunInterleaved({&first});
  first.Close();
}

TEST(SharedRubyTest, CopyOfAnotherBuildIsRefused) { twtest::RunChildTest("SharedRubyChild", "OtherBuildRefused"); }

}  // namespace shared_ruby_test
