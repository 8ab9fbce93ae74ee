// Replays every fuzz target's seed corpus (fuzz/corpus/NAME) and regression corpus
// (fuzz/regress/NAME) through the target's body: one test suite per target, one test per folder.
// A crash or sanitizer report fails the program; a body that throws, or takes longer than the hang
// limit on an input under 64 KiB, fails the test and names the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// An input under this size whose reading takes longer than the limit counts as a hang. The time is
// the reading thread's own processor time, so a busy machine does not turn a slow run into a hang.
constexpr size_t kHangInputSize = 64 * 1024;
const double kHangSeconds = twtest::Sanitized() ? 3.0 : 1.0;  // instrumented code runs a few times slower

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<fs::path> CorpusFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class ReplayTest : public testing::Test {
 public:
  ReplayTest(tw::fuzz::FuzzBody body, std::string folder, bool seeds)
      : m_body(body), m_folder(std::move(folder)), m_seeds(seeds) {}

  void TestBody() override {
    const std::vector<fs::path> files = CorpusFiles(fs::path(twtest::SourceDir()) / m_folder);
    // A seed corpus must not be empty: an empty one would let the target rot unnoticed.
    if (m_seeds) {
      EXPECT_FALSE(files.empty()) << "no seeds in " << m_folder;
    }
    // An empty input first, untimed: what a target sets up once (an engine, an interpreter) does
    // not count against the first file's hang limit. libFuzzer runs the empty input too.
    if (!files.empty()) {
      static const uint8_t kNothing = 0;
      try {
        m_body(&kNothing, 0);
      } catch (...) {
        ADD_FAILURE() << "exception escaped the reader on the empty input";
      }
    }
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.string());
      const std::vector<uint8_t> bytes = twtest::ReadFileBytes(file.string());
      const double start = ThreadSeconds();
      try {
        m_body(bytes.data(), bytes.size());
      } catch (const std::exception& e) {
        ADD_FAILURE() << "exception escaped the reader: " << e.what();
      } catch (...) {
        ADD_FAILURE() << "exception of unknown type escaped the reader";
      }
      const double seconds = ThreadSeconds() - start;
      if (bytes.size() < kHangInputSize) {
        EXPECT_LT(seconds, kHangSeconds) << "hang: " << bytes.size() << " bytes took " << seconds << " s";
      }
    }
  }

 private:
  tw::fuzz::FuzzBody m_body;
  std::string m_folder;
  bool m_seeds;
};

}  // namespace

bool tw::fuzz::RegisterFuzzTarget(const char* name, FuzzBody body) {
  const std::string suite = name;
  for (const bool seeds : {true, false}) {
    const std::string folder = std::string(seeds ? "fuzz/corpus/" : "fuzz/regress/") + name;
    testing::RegisterTest(suite.c_str(), seeds ? "Corpus" : "Regressions", nullptr, nullptr, __FILE__, __LINE__,
                          [=]() -> testing::Test* { return new ReplayTest(body, folder, seeds); });
  }
  return true;
}
