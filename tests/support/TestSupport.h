#pragma once
// Shared test helpers: fixture paths, a temporary folder per test program (HOME and the XDG
// folders point into it, so no test touches the real home) and captured debug output.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/DebugOutput.h"

namespace twtest {

// Root of the source tree and the fixture folder.
std::string SourceDir();
std::string FixturePath(const std::string& name);
// Root of the build tree.
std::string BinaryDir();
// The file or folder at `relative` below the build tree (what CMake's tw_test_built_paths defines
// expand to); the text stays valid to the program's end.
const char* Built(const char* relative);
// The same below the source tree (tw_test_source_paths).
const char* Source(const char* relative);
// Whether the code under test has the address checks. Test sources compile the same way in the
// plain and the address-checked build, so they ask at run time.
bool AddressChecked();
// Whether the code under test has the address or the thread checks.
bool Sanitized();
// Leaves what the calling thread allocates out of the leak check (ignore), or takes it in again;
// does nothing without the address checks.
void IgnoreLeaksOfThisThread(bool ignore);
// The temporary folder of this test program, made at start-up and removed at exit.
std::string TempDir();
// A fresh, empty folder below TempDir().
std::string MakeTempSubdir(const std::string& name);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Runs a command given as an argument vector, returns its exit status and standard output (with
// standard error too when withStderr is set).
// Loads a string file over the built-in table that blanks every text it has, then sets the given
// "id<TAB>text" lines: for tests written against a table that holds only the texts they name.
// LoadStringTableFile("") brings the built-in texts back.
void LoadOnlyStrings(const std::string& lines = std::string());
int RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr, bool withStderr = false);
// The colours of a PNG's pixels by "x,y", as the python3 reader of the fixtures prints them
// ("AARRGGBB"); empty when the reader fails.
std::map<std::string, std::string> ReadPngPixels(const std::string& png, const std::vector<std::string>& points);

// The real-time deadline of every wait for a condition in the tests: ten times what the wait takes
// on an idle machine, so that a loaded or sanitized run still meets it.
constexpr std::chrono::milliseconds kWaitDeadline{20000};
// Checks `done` until it holds or `deadline` has passed (real time, not turns of a loop), sleeping
// briefly in between; true when it held. `between`, when given, runs before each check (to turn a
// message loop or advance a clock).
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kWaitDeadline,
               const std::function<void()>& between = nullptr);

// Captures the debug output for its lifetime.
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  std::string Text() const;
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::string m_text;
  DebugSink m_previous;
};

}  // namespace twtest
