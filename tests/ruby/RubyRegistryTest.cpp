// The script class Registry on the per-user store in this test's own config folder: key selection,
// the stored layouts read back through the platform registry, defaults, and key paths that only
// ever name keys inside the store file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/TestSupport.h"

namespace rubyregistry {

using rubytest::EvalInspect;

using rubytest::Case;
using rubytest::ExpectCases;

// A value as the store holds it: type and bytes; type 0 when the key or value is missing.
struct SRaw {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

SRaw ReadRaw(HKEY root, const char* path, const char* name) {
  SRaw raw;
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return raw;
  uint32_t size = 1024;
  raw.data.resize(size);
  if (RegQueryValueEx(key, name, nullptr, &raw.type, raw.data.data(), &size) == ERROR_SUCCESS) raw.data.resize(size);
  else raw = SRaw();
  RegCloseKey(key);
  return raw;
}

bool KeyExists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Every file below the test's private root (HOME and the XDG folders live there).
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(entry.path().string());
  return files;
}

class RubyRegistry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
  void SetUp() override { std::filesystem::remove(GetRegistryStorePath()); }
};

TEST_F(RubyRegistry, NewWithoutPathWritesUnderTheRootItself) {
  EXPECT_EQ(EvalInspect("r = Registry.new; [r.writeInt('x', 5), r.readInt('x')]"), "[true, 5]");
  const SRaw raw = ReadRaw(HKEY_CURRENT_USER, nullptr, "x");
  EXPECT_EQ(raw.type, REG_BINARY);
  EXPECT_EQ(raw.data, (std::vector<uint8_t>{5, 0, 0, 0}));
}

TEST_F(RubyRegistry, SelectingKeys) {
  ExpectCases({
      {"Registry.new('hkey_current_user\\\\Software\\\\Test')", "nil"},
      {"Registry.new('hkey_current_user\\\\Software\\\\Test', true).class", "Registry"},
      {"Registry.new('hkey_current_user\\\\Software\\\\Test').class", "Registry"},
      {"Registry.new('').class", "Registry"},
      {"r = Registry.new; [r.setKey('HKEY_USERS\\\\Nothing'), r.setKey('HKEY_USERS\\\\Nothing', 1),"
       " r.setKey(''), r.setKey]",
       "[false, false, false, false]"},
      {"r = Registry.new; [r.setKey('HKEY_USERS\\\\Made', true), r.writeInt('u', 1)]", "[true, true]"},
      // A path without a root name is taken under the current root.
      {"r = Registry.new; [r.setKey('Software\\\\Test'), r.writeString('s', 'v')]", "[true, true]"},
      // HKEY_CURRENT_CONFIG is not a root here: the whole path is a key under the current root.
      {"r = Registry.new; [r.setKey('HKEY_CURRENT_CONFIG\\\\System', true), r.writeInt('c', 3)]", "[true, true]"},
  });
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Test"));
  EXPECT_FALSE(KeyExists(HKEY_USERS, "Nothing"));
  EXPECT_EQ(ReadRaw(HKEY_USERS, "Made", "u").data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, "Software\\Test", "s").type, REG_SZ);
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, "HKEY_CURRENT_CONFIG\\System", "c").data, (std::vector<uint8_t>{3, 0, 0, 0}));
}

TEST_F(RubyRegistry, RootNameAloneSwitchesTheRootAndKeepsTheKeyPath) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(EvalInspect("r = Registry.new('HKEY_CURRENT_USER\\\\Software\\\\A', true);"
                        " [r.setKey('HKEY_LOCAL_MACHINE'), r.writeInt('m', 7)]"),
            "[true, true]");
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, "Software\\A", "m").data, (std::vector<uint8_t>{7, 0, 0, 0}));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, "Software\\A", "m").type, 0u);
}

TEST_F(RubyRegistry, StoredLayouts) {
  ExpectCases({
      {"$r = Registry.new('Software\\\\Layouts', true); [$r.writeBool('t', true), $r.writeBool('one', 1)]",
       "[true, true]"},
      {"[$r.writeInt('i', -5), $r.writeInt('f2', 2.9), $r.writeInt('s2', 'x'), $r.writeInt('big', 2**40)]",
       "[true, true, true, true]"},
      {"[$r.writeFloat('f', 0.1), $r.writeString('s', \"caf\\xe9\")]", "[true, true]"},
      {"[$r.readBool('t'), $r.readBool('one'), $r.readInt('i'), $r.readInt('f2'), $r.readInt('s2'), $r.readInt('big')]",
       "[true, false, -5, 2, 0, 0]"},
      // The double nearest to the single-precision 0.1, read back whole.
      {"$r.readFloat('f')", "0.10000000149011612"},
      {"$r.readString('s').bytes", "[99, 97, 102, 233]"},
      {"$r.readString('s').encoding.name", "\"Windows-1252\""},
  });
  const SRaw f = ReadRaw(HKEY_CURRENT_USER, "Software\\Layouts", "f");
  EXPECT_EQ(f.type, REG_BINARY);
  ASSERT_EQ(f.data.size(), 8u);
  double d = 0;
  memcpy(&d, f.data.data(), 8);  // ruby.h maps memcpy to its own macro
  EXPECT_EQ(d, static_cast<double>(0.1f));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, "Software\\Layouts", "i").data, (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, "Software\\Layouts", "s").data, (std::vector<uint8_t>{'c', 'a', 'f', 0xE9, 0}));
  EvalInspect("$r = nil");
}

TEST_F(RubyRegistry, DefaultsAndRefusals) {
  ExpectCases({
      {"$r = Registry.new('Software\\\\Defaults', true); $r.writeFloat('f', 1.5); $r.writeInt('i', 3)", "true"},
      {"[$r.readInt('missing', 7), $r.readInt('missing'), $r.readInt('missing', 2.9), $r.readInt('missing', 'x')]",
       "[7, 0, 2, 0]"},
      {"[$r.readBool('missing'), $r.readBool('missing', true), $r.readBool('missing', 1)]", "[false, true, false]"},
      {"[$r.readFloat('missing'), $r.readFloat('missing', 2)]", "[0.0, 2.0]"},
      {"[$r.readString('missing'), $r.readString('missing', :d)]", "[\"\", \"d\"]"},
      // Sizes and types: 8 bytes do not fit an integer, a number is not a text.
      {"[$r.readInt('f', 7), $r.readBool('f'), $r.readString('i', 'd'), $r.readFloat('i', 4.0)]",
       "[7, false, \"d\", 4.0]"},
      {"[$r.writeString('long', 'a' * 255), $r.readString('long', 'none')]", "[false, \"none\"]"},
      {"[$r.writeString('long', 'a' * 254), $r.readString('long').size]", "[true, 254]"},
      {"[$r.writeInt('', 1), $r.readInt(''), $r.readInt, $r.readString(nil)]", "[false, nil, nil, nil]"},
      {"$r.writeInt('x')", "!ArgumentError: wrong number of arguments (given 1, expected 2)"},
      {"Registry.allocate", "!TypeError: allocator undefined for Registry"},
      {"$r = nil", "nil"},
  });
}

TEST_F(RubyRegistry, KeyPathsStayNamesInsideTheStore) {
  EXPECT_EQ(EvalInspect("Registry.new.writeInt('seed', 1)"), "true");  // the store exists
  const std::string root = std::filesystem::path(twtest::TempDir()).string();
  const std::string store = GetRegistryStorePath();
  const auto before = FilesUnder(root);
  const std::vector<uint8_t> storeBefore = twtest::ReadFileBytes(store);
  ExpectCases({
      {"r = Registry.new; [r.setKey('Software\\\\..\\\\..\\\\x', true), r.writeInt('v', 1)]", "[true, true]"},
      {"r = Registry.new; [r.setKey('Software/../../../y', true), r.writeInt('v', 2)]", "[true, true]"},
      // A NUL would cut the name short at the store: refused instead.
      {"r = Registry.new; [r.setKey(\"Software\\\\a\\0b\", true), r.writeInt(\"n\\0m\", 1), r.readInt(\"n\\0m\", 4)]",
       "[false, false, 4]"},
      {"Registry.new(\"Software\\0x\", true)", "nil"},
  });
  EXPECT_EQ(FilesUnder(root), before);
  EXPECT_NE(twtest::ReadFileBytes(store), storeBefore);
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, "Software\\..\\..\\x", "v").data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, "Software/../../../y", "v").data, (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\a"));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, nullptr, "n").type, 0u);
}

}  // namespace rubyregistry
