/*
 * Gives test programs their paths, temporary folders, child processes, waits and captured debug
 * text. The roots are set at compile time, but environment variables read at run time can replace
 * the source root and the temporary folder. The larger helpers build on the smaller: pixels are
 * read by running a script through RunCommand, and the string table is blanked through a file in
 * TempDir(). DebugCapture holds the debug sink while it lives and guards its text with a mutex.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <spawn.h>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/AddressChecker.h"
#include "platform/base/StringTable.h"

#if defined(TW_ADDRESS_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace twtest {

std::string SourceDir() {
  const char* dir = std::getenv("TW_SOURCE_DIR");
  return dir ? dir : TW_SOURCE_DIR_DEFAULT;
}

std::string BinaryDir() { return TW_BINARY_DIR; }

namespace {
// root/relative, kept to the program's end so that the text stays valid.
const char* KeptPath(const std::string& root, const char* relative) {
  // Lock and set are shared by Built and Source. A std::set never moves its elements, so pointers
  // handed out earlier survive later inserts, and asking for the same path twice gives the same
  // pointer.
  static std::mutex lock;
  static std::set<std::string> paths;
  std::lock_guard<std::mutex> hold(lock);
  return paths.insert(root + "/" + relative).first->c_str();
}
}  // namespace

const char* Built(const char* relative) { return KeptPath(BinaryDir(), relative); }

const char* Source(const char* relative) { return KeptPath(SourceDir(), relative); }

#if defined(TW_ADDRESS_CHECKED) || defined(__SANITIZE_THREAD__)
bool Sanitized() { return true; }
#else
bool Sanitized() { return false; }
#endif

#if defined(TW_ADDRESS_CHECKED)
bool AddressChecked() { return true; }
// The leak checker counts these calls per thread, so each disable needs its own enable on the same
// thread.
void IgnoreLeaksOfThisThread(bool ignore) { ignore ? __lsan_disable() : __lsan_enable(); }
#else
bool AddressChecked() { return false; }
void IgnoreLeaksOfThisThread(bool) {}
#endif

std::string FixturePath(const std::string& name) { return SourceDir() + "/tests/fixtures/" + name; }

// The condition is tested before the clock, so even a deadline of zero gives `done` one chance.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline,
               const std::function<void()>& between) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (between) between();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string TempDir() {
  const char* dir = std::getenv("TW_TEST_TMP");
  return dir ? dir : "/tmp";
}

// A second call with the same name deletes what the first call's folder held.
std::string MakeTempSubdir(const std::string& name) {
  std::filesystem::path p = std::filesystem::path(TempDir()) / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// argv needs at least the program name, which is looked up in PATH. The result is -1 when the pipe
// or the spawn fails, leaving *output untouched, and also when a signal ended the child, with
// *output filled.
int RunCommand(const std::vector<std::string>& argv, std::string* output, bool withStderr) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  if (withStderr) posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop: while it is open, read would never
  // report the end of the output.
  close(pipefd[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  }
  close(pipefd[0]);
  if (rc != 0) return -1;
  int status = 0;
  // Waiting comes after the pipe is drained, because a child with more output than the pipe holds
  // would block and never exit.
  waitpid(pid, &status, 0);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DebugCapture::DebugCapture() {
  // The previous sink gets nothing during the capture. Nested captures must end in reverse order,
  // so that each puts back the sink it found.
  m_previous = SetDebugSink([this](const std::string& t) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text += t;
  });
}

DebugCapture::~DebugCapture() { SetDebugSink(m_previous); }

std::string DebugCapture::Text() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_text;
}

void DebugCapture::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_text.clear();
}

std::map<std::string, std::string> ReadPngPixels(const std::string& png, const std::vector<std::string>& points) {
  std::vector<std::string> argv = {"/usr/bin/python3", FixturePath("images/png_pixels.py"), png};
  argv.insert(argv.end(), points.begin(), points.end());
  std::string out;
  // A line "3,4:FF102030" is split at its first colon and becomes pixels["3,4"] = "FF102030".
  std::map<std::string, std::string> pixels;
  if (RunCommand(argv, &out) != 0) return pixels;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // size
  while (std::getline(lines, line)) pixels[line.substr(0, line.find(':'))] = line.substr(line.find(':') + 1);
  return pixels;
}

void LoadOnlyStrings(const std::string& lines) {
  // The built-in table has to be back first, so that the loop below blanks its ids and not those
  // of an earlier call.
  LoadStringTableFile("");
  std::string text;
  for (const StringTableEntry& entry : StringTableEntries()) text += std::to_string(entry.id) + "\t\n";
  text += lines;
  const std::string path = TempDir() + "/only-strings.txt";
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  if (!LoadStringTableFile(path)) ADD_FAILURE() << "cannot load " << path;
}

}  // namespace twtest
