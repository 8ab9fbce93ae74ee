// Entry of every test program: HOME and the XDG folders point into a private temporary folder
// that is removed at exit, so no test reads or writes the real home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/ChildTest.h"

int main(int argc, char** argv) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "twtest-XXXXXX").string();
  char* dir = mkdtemp(tmpl.data());
  if (!dir) return 2;
  std::string root = dir;
  for (const char* sub : {"home", "data", "config", "cache"}) std::filesystem::create_directories(root + "/" + sub);
  setenv("TW_TEST_TMP", root.c_str(), 1);
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = twtest::RegisterRequestedChildTest(argc, argv) ? RUN_ALL_TESTS() : 2;
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
