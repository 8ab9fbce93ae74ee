/*
 * Keeps the program's child test bodies in one list, filled through AddChildTest, and runs a
 * chosen one in a separate process. The parent side starts the program with a flag naming the test
 * and judges it by exit code and output. In the new process main hands its arguments to the lookup
 * here, which registers the matching body with GoogleTest and narrows the filter to it before the
 * tests run.
 */
#include "tests/support/ChildTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/TestSupport.h"

namespace twtest {

namespace {

constexpr const char kChildFlag[] = "--tw_child_test=";

struct ChildTest {
  std::string suite;
  std::string name;
  ChildTestBody body;
};

// Built on first use, so AddChildTest works from static initialisers of other source files,
// whatever order they run in.
std::vector<ChildTest>& ChildTests() {
  static std::vector<ChildTest> tests;
  return tests;
}

class ChildTestCase : public ::testing::Test {
 public:
  explicit ChildTestCase(ChildTestBody body) : m_body(body) {}
  void TestBody() override { m_body(); }

 private:
  ChildTestBody m_body;
};

}  // namespace

bool AddChildTest(const char* suite, const char* name, ChildTestBody body) {
  ChildTests().push_back({suite, name, body});
  return true;
}

void RunChildTest(const std::string& suite, const std::string& name, const std::string& program) {
  std::string output;
  const int rc = RunCommand({program, kChildFlag + suite + "." + name}, &output);
  EXPECT_EQ(rc, 0) << output;
  // GoogleTest can also exit with 0 when no test ran, so the summary must show one passed.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

std::string ProgramCopyIn(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path copy = fs::path(folder) / self.filename();
  fs::create_directories(folder);
  // Both the link and the fallback copy fail on an existing target.
  fs::remove(copy);
  std::error_code ec;
  fs::create_hard_link(self, copy, ec);
  if (ec) fs::copy_file(self, copy);
  return copy.string();
}

bool RegisterRequestedChildTest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kChildFlag, sizeof kChildFlag - 1) != 0) continue;
    const std::string wanted = argv[i] + sizeof kChildFlag - 1;
    for (const ChildTest& test : ChildTests()) {
      if (test.suite + "." + test.name != wanted) continue;
      const ChildTestBody body = test.body;
      ::testing::RegisterTest(test.suite.c_str(), test.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [body]() -> ::testing::Test* { return new ChildTestCase(body); });
      GTEST_FLAG_SET(filter, wanted);
      return true;
    }
    std::fprintf(stderr, "no child test named %s\n", wanted.c_str());
    return false;
  }
  return true;
}

}  // namespace twtest
