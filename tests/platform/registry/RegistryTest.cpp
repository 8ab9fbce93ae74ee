/*
 * Exercises the registry calls against their text store on disk, checking both the results and the
 * file itself. CreateKey and SetInt prepare keys and values; ReadText fetches the raw store so its
 * lines can be compared. The tests share one store path, so each works under its own key, and
 * files left by one test can be seen by another. Handles are closed before a key is reopened with
 * other access or the file is examined.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so a
// search for expected text then fails.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ASSERT cannot be used in a function that returns a value, so a failure is recorded and the null
// handle is returned for the caller to check.
HKEY CreateKey(const char* path, uint32_t access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  return key;
}

// Returns the result code instead of checking it, because one test expects a refusal and the
// forked writers count failures themselves.
int32_t SetInt(HKEY key, const char* name, int32_t v) {
  return RegSetValueEx(key, name, 0, REG_BINARY, reinterpret_cast<const uint8_t*>(&v), 4);
}

}  // namespace

TEST(Registry, StorePathFollowsXdgConfigHome) {
  std::string path = GetRegistryStorePath();
  // XDG_CONFIG_HOME must be set before this runs, as a std::string cannot be built from a null
  // pointer.
  EXPECT_EQ(path, std::string(getenv("XDG_CONFIG_HOME")) + "/Ombrevik/Tarnwick/registry");
}

TEST(Registry, MissingKeyFailsWithoutCreatingTheStore) {
  // Starting without a store lets the later exists check prove that failed lookups do not create
  // one.
  std::filesystem::remove(GetRegistryStorePath());
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  uint32_t size = 4;
  uint8_t buf[4];
  // A predefined root works as a handle without being opened first.
  EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "x", nullptr, nullptr, buf, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(GetRegistryStorePath()));
  EXPECT_EQ(RegOpenKeyEx(HKEY_PERFORMANCE_DATA, "a", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(uintptr_t{1234})), ERROR_INVALID_HANDLE);
}

TEST(Registry, ValuesRoundTripWithTypesAndSizes) {
  HKEY key = CreateKey("Software\\Test\\Values");
  ASSERT_NE(key, nullptr);
  double d = 0.699999988079071;
  // A non-ASCII byte, quotes, a backslash and a line break are the characters a quoted, line-based
  // store could corrupt.
  const char text[] = "caf\xe9 \"q\" \\ line\nend";
  const uint8_t blob[] = {0, 1, 2, 0xff};
  ASSERT_EQ(SetInt(key, "Int", -7), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Double", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(&d), 8), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const uint8_t*>(text), sizeof text), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  // The empty name is the key's default value; it is read back below with a null name.
  ASSERT_EQ(RegSetValueEx(key, "", 0, REG_DWORD, blob, 4), ERROR_SUCCESS);
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\TEST\\values", 0, KEY_READ, &key), ERROR_SUCCESS);
  uint32_t type = 0, size = 0;
  // Size query, then a buffer too small, then the exact size; names match without regard to case.
  ASSERT_EQ(RegQueryValueEx(key, "TEXT", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);
  char small[4];
  // The size is both input and output: capacity going in, stored length coming out. It has to be
  // set again before each read into a buffer.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<uint8_t*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  char back[64] = {};
  size = sizeof back;
  ASSERT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<uint8_t*>(back), &size), ERROR_SUCCESS);
  EXPECT_STREQ(back, text);

  int32_t i = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueEx(key, "int", nullptr, &type, reinterpret_cast<uint8_t*>(&i), &size), ERROR_SUCCESS);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(type, REG_BINARY);
  double dd = 0;
  size = 8;
  ASSERT_EQ(RegQueryValueEx(key, "Double", nullptr, nullptr, reinterpret_cast<uint8_t*>(&dd), &size), ERROR_SUCCESS);
  EXPECT_EQ(dd, d);
  uint8_t bb[8] = {};
  size = 8;
  ASSERT_EQ(RegQueryValueEx(key, "Blob", nullptr, nullptr, bb, &size), ERROR_SUCCESS);
  // The capacity was 8, but the size now tells the 4 bytes stored.
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(0, std::memcmp(bb, blob, 4));
  size = 8;
  ASSERT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, bb, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // A read-only handle refuses writes.
  EXPECT_EQ(SetInt(key, "Int", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST(Registry, StoreFileIsReadableTextAndKeyPathsStayInside) {
  std::string folder = std::filesystem::path(GetRegistryStorePath()).parent_path();
  // Backslashes separate the parts and forward slashes belong to a name, so this path has five
  // parts. Used as a file path, it would climb out of the folder.
  HKEY key = CreateKey("..\\..\\..\\escape/with/slashes\\x");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(SetInt(key, "Trigger Limit", 1000), ERROR_SUCCESS);
  const char t[] = "11";
  ASSERT_EQ(RegSetValueEx(key, "Filter Types", 0, REG_SZ, reinterpret_cast<const uint8_t*>(t), 3), ERROR_SUCCESS);
  RegCloseKey(key);
  std::string text = ReadText(GetRegistryStorePath());
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(text.rfind("Tarnwick registry 1\n", 0), 0u);
  // One contiguous match also fixes the order: the values follow their key line as they were set.
  // 1000 is 0x3e8, stored low byte first as e8030000, and the text is written without its
  // terminator.
  EXPECT_NE(text.find("key HKEY_CURRENT_USER \"..\" \"..\" \"..\" \"escape/with/slashes\" \"x\"\n"
                      "value \"Trigger Limit\" binary hex:e8030000\n"
                      "value \"Filter Types\" sz \"11\"\n"),
            std::string::npos)
      << text;
  // Only the store and its lock file exist; the key path made no folders or files.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::getenv("TW_TEST_TMP")))
    if (e.path().string().find("escape") != std::string::npos) names.push_back(e.path());
  EXPECT_TRUE(names.empty());
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string n = e.path().filename();
    // A damaged copy is allowed because the damaged-store test can leave one in this folder.
    EXPECT_TRUE(n == "registry" || n == "registry.lock" || n == "registry.damaged") << n;
  }
}

TEST(Registry, EnumerateAndDelete) {
  HKEY key = CreateKey("Software\\Enum");
  HKEY sub = nullptr;
  // Creating the deep key also creates B on the way, which the enumeration relies on.
  ASSERT_EQ(RegCreateKeyEx(key, "B\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  uint32_t disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(key, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(sub);
  ASSERT_EQ(RegCreateKeyEx(key, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(sub);
  std::vector<std::string> names;
  char name[16];
  for (uint32_t i = 0;; ++i) {
    // The call overwrites the size with the name's length, so the full capacity is given again on
    // each pass.
    uint32_t size = sizeof name;
    if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  // Keys come in creation order, not sorted, and Deep is absent because enumeration covers direct
  // subkeys.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A"}));
  ASSERT_EQ(SetInt(key, "v", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "v"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(Registry, DamagedStoreIsKeptAsideAndReadableLinesSurvive) {
  std::string path = GetRegistryStorePath();
  HKEY key = CreateKey("Software\\Damaged");
  RegCloseKey(key);
  std::string good = ReadText(path);
  {
    // The inner block closes the stream, so the added lines are on disk before the store is read
    // again. Two of them are unreadable: one has no known form and the other holds "0g", which is
    // not hex.
    std::ofstream out(path, std::ios::app);
    out << "key HKEY_CURRENT_USER \"Software\" \"Damaged\"\nvalue \"ok\" binary hex:01000000\ngarbage line\n"
           "value \"bad\" binary hex:0g\n";
  }
  int32_t v = 0;
  uint32_t size = 4;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Damaged", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueEx(key, "ok", nullptr, nullptr, reinterpret_cast<uint8_t*>(&v), &size), ERROR_SUCCESS);
  EXPECT_EQ(v, 1);
  // This write replaces the store with its readable content, so afterwards the garbage must be in
  // the damaged copy and gone from the store.
  ASSERT_EQ(SetInt(key, "new", 2), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NE(ReadText(path + ".damaged").find("garbage line"), std::string::npos);
  std::string now = ReadText(path);
  EXPECT_EQ(now.find("garbage"), std::string::npos);
  EXPECT_NE(now.find("value \"ok\" binary hex:01000000"), std::string::npos);
}

TEST(Registry, ConcurrentWritersLoseNothing) {
  HKEY key = CreateKey("Software\\Concurrent");
  // Closed before the fork, so each child opens a handle of its own.
  RegCloseKey(key);
  const int kProcesses = 4, kWrites = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HKEY k = nullptr;
      int failures = 0;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Concurrent", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) _exit(3);
      for (int i = 0; i < kWrites; ++i) {
        // Names and values are unique across processes: process 2, write 5 stores 2005 as "p2-5".
        // A lost update therefore shows up as a particular missing value.
        std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
        if (SetInt(k, name.c_str(), p * 1000 + i) != ERROR_SUCCESS) ++failures;
      }
      // _exit skips the parent's exit handlers and buffered output, which the child inherited.
      // Status 3 means the key did not open, 1 that a write failed.
      _exit(failures ? 1 : 0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // All writers must have finished before the values are counted. A child killed by a signal
    // fails the check too.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Concurrent", 0, KEY_READ, &key), ERROR_SUCCESS);
  int missing = 0;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
      // No writer stores -1, so a read that leaves the variable untouched cannot pass for a match.
      int32_t v = -1;
      uint32_t size = 4;
      if (RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<uint8_t*>(&v), &size) !=
              ERROR_SUCCESS ||
          v != p * 1000 + i)
        ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  RegCloseKey(key);
  // No temporary files are left behind.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(GetRegistryStorePath()).parent_path())) {
    std::string n = e.path().filename();
    EXPECT_TRUE(n == "registry" || n == "registry.lock" || n == "registry.damaged") << n;
  }
}
