// The device and media families' libraries open on first use: a library that cannot be opened, or
// lacks a function of its family's table, is refused once in the debug output with its name and
// the loader's reason. The refusals run in a fresh process whose LD_LIBRARY_PATH puts stand-ins
// first (a libvlc.so.5 without libVLC's functions, a libftdi1.so.2 that needs a missing library).
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/base/DllChecks.h"
#include "io/media/VlcApi.h"
#include "io/media/VlcLibrary.h"
#include "io/serial/FtdiApi.h"
#include "platform/base/DebugOutput.h"
#include "tests/support/ChildTest.h"

namespace {

class CapturedDebug {
 public:
  CapturedDebug() {
    m_previous = SetDebugSink([this](const std::string& text) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_lines.push_back(text);
    });
  }
  ~CapturedDebug() { SetDebugSink(m_previous); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_lines;
  DebugSink m_previous;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TW_CHILD_TEST(OnDemandLibraryChild, StandInsAreRefusedOnceWithTheLoadersReason) {
  CapturedDebug debug;
  // Instances asking at once open the library once: one refusal line.
  std::vector<std::thread> askers;
  for (int k = 0; k < 4; ++k) askers.emplace_back([] { EXPECT_FALSE(OpenVlcLibrary()); });
  for (std::thread& t : askers) t.join();
  EXPECT_FALSE(CheckVlcDlls(false, false));
  EXPECT_FALSE(CheckVlcAudioDlls(false, false));
  EXPECT_EQ(VlcPluginFolder(), "");
  EXPECT_FALSE(CheckFtdiDll(false, false));
  EXPECT_FALSE(OpenFtdiLibrary());
  const std::vector<std::string> lines = debug.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Has(lines[0], "libvlc.so.5") && Has(lines[0], "lacks the function libvlc_")) << lines[0];
  EXPECT_TRUE(Has(lines[0], "undefined symbol")) << lines[0];
  EXPECT_TRUE(Has(lines[1], "libftdi1.so.2") && Has(lines[1], "cannot be opened")) << lines[1];
  EXPECT_TRUE(Has(lines[1], "libtw_stub_missing.so")) << lines[1];
  // The libraries of other families stay unopened: their tables were never asked for.
}

TEST(OnDemandLibraries, StandInsAreRefusedOnceWithTheLoadersReason) {
  const char* old = std::getenv("LD_LIBRARY_PATH");
  const std::string saved = old ? old : "";
  setenv("LD_LIBRARY_PATH", TW_STUB_LIBS_DIR, 1);
  twtest::RunChildTest("OnDemandLibraryChild", "StandInsAreRefusedOnceWithTheLoadersReason");
  if (old) {
    setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
  } else {
    unsetenv("LD_LIBRARY_PATH");
  }
}
