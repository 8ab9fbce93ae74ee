// Entry of every test program: HOME and the XDG folders point into a private temporary folder
// that is removed at exit, so no test reads or writes the real home. The process and every program
// it starts see the same fixed font set and a UTF-8 locale whatever the caller's environment holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"

namespace {

std::string g_root;
pid_t g_owner = 0;

// Removes the private folder however the program ends normally (a test that calls exit() as well);
// a forked child, which shares the folder with its parent, leaves it alone.
void RemoveRoot() {
  if (::getpid() != g_owner) return;
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

}  // namespace

int main(int argc, char** argv) {
  // A test program started by another one (a child test, a program a test runs) makes its folder
  // inside its parent's, so that whatever it leaves when it is killed or crashes on purpose goes
  // with the parent's folder.
  const char* parent = std::getenv("TW_TEST_TMP");
  std::error_code ec;
  const std::filesystem::path base =
      parent && std::filesystem::is_directory(parent, ec) ? std::filesystem::path(parent)
                                                           : std::filesystem::temp_directory_path();
  std::string tmpl = (base / "twtest-XXXXXX").string();
  char* dir = mkdtemp(tmpl.data());
  if (!dir) return 2;
  std::string root = dir;
  g_root = root;
  g_owner = ::getpid();
  std::atexit(RemoveRoot);
  for (const char* sub : {"home", "data", "config", "cache", "runtime"})
    std::filesystem::create_directories(root + "/" + sub);
  setenv("TW_TEST_TMP", root.c_str(), 1);
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  // The run-time folder too (owner only, as the convention asks): a media library that looks for a
  // sound server makes its folder there instead of a pulse-* folder left in /tmp, and never reaches
  // the user's own server.
  std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all, ec);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  // GoogleTest's own temporary folder (::testing::TempDir) too: the files tests write there go with
  // the program's folder instead of piling up in /tmp, where another run could meet them.
  setenv("TEST_TMPDIR", root.c_str(), 1);
  // Text metrics come from the fonts the project installs, not from whatever else the machine has;
  // fontconfig reads this before the first text is laid out (a test may still pick another file
  // in a child process of its own).
  setenv("FONTCONFIG_FILE", twtest::FixturePath("fonts/fonts.conf").c_str(), 1);
  // Outside programs (ruby, python3, sox...) read scripts and file names as UTF-8 even where no
  // locale is set, as on a fresh machine. Only the environment changes: this process keeps the C
  // locale until a test sets another.
  unsetenv("LANGUAGE");
  setenv("LC_ALL", "C.UTF-8", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return twtest::RegisterRequestedChildTest(argc, argv) ? RUN_ALL_TESTS() : 2;
}
