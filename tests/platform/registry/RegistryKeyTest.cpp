/*
 * Checks CRegistryKey from both sides: what it writes is read back through the raw registry calls
 * or its own readers, and values planted by SetRaw are read through the class. SetRaw creates the
 * key itself, so a test can plant values before opening the path without create. Reads take a
 * default, which comes back when the value is missing or its size or type does not fit.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry/RegistryKey.h"
#include "tests/support/TestSupport.h"

namespace {

// Sets a raw value directly, bypassing CRegistryKey.
void SetRaw(const char* path, const char* name, uint32_t type, const void* data, uint32_t size) {
  // An ASSERT in here ends the helper, not the calling test, so after a failed setup the caller
  // still runs on.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const uint8_t*>(data), size), 0);
  RegCloseKey(key);
}

}  // namespace

TEST(RegistryKey, RootsAndOpen) {
  CRegistryKey key;
  EXPECT_EQ(key.GetRoot(), HKEY_CURRENT_USER);
  // A refused root must leave the current one in place.
  EXPECT_FALSE(key.SetRoot(HKEY_CURRENT_CONFIG));
  EXPECT_EQ(key.GetRoot(), HKEY_CURRENT_USER);
  EXPECT_TRUE(key.SetRoot(HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(key.SetRoot(HKEY_CURRENT_USER));

  ASSERT_TRUE(key.Open("Software\\KeyTest\\A", true, false));
  EXPECT_EQ(key.GetKeyPath(), "Software\\KeyTest\\A");
  // Without create, a missing key fails with ERROR_FILE_NOT_FOUND and the old path stays.
  EXPECT_FALSE(key.Open("Software\\KeyTest\\Missing", false, false));
  EXPECT_EQ(key.GetLastResult(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.GetKeyPath(), "Software\\KeyTest\\A");
  EXPECT_TRUE(key.Open("Software\\KeyTest\\A", false, true));
  EXPECT_EQ(key.GetLastResult(), ERROR_SUCCESS);

  // An empty path addresses values directly under the root.
  CRegistryKey root;
  EXPECT_TRUE(root.Open("", false, false));
  EXPECT_TRUE(root.WriteInt("KeyTestRootValue", 5));
  HKEY raw = nullptr;
  int32_t v = 0;
  uint32_t size = 4;
  // A null subkey opens the root itself, so the value is looked up without going through the
  // class.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &raw), 0);
  EXPECT_EQ(RegQueryValueEx(raw, "KeyTestRootValue", nullptr, nullptr, reinterpret_cast<uint8_t*>(&v), &size), 0);
  RegCloseKey(raw);
  EXPECT_EQ(v, 5);
}

TEST(RegistryKey, NumbersAreRawBytesOfTheirSize) {
  const char* path = "Software\\KeyTest\\Numbers";
  int32_t seven = 7;
  double d = 2.5;
  int16_t shortValue = 3;
  SetRaw(path, "dword", REG_DWORD, &seven, 4);
  SetRaw(path, "eight", REG_BINARY, &d, 8);
  SetRaw(path, "two", REG_BINARY, &shortValue, 2);
  CRegistryKey key;
  ASSERT_TRUE(key.Open(path, false, false));
  EXPECT_EQ(key.ReadInt("dword", -1), 7);
  // ReadBool hands back the stored number and does not reduce it to 1.
  EXPECT_EQ(key.ReadBool("dword", -1), 7);
  // Sizes must match exactly: 8 bytes are not cut down to an int and 2 bytes are not widened, so
  // both give -1.
  EXPECT_EQ(key.ReadInt("eight", -1), -1);
  EXPECT_EQ(key.ReadInt("two", -1), -1);
  EXPECT_EQ(key.ReadInt("missing", 42), 42);
  EXPECT_EQ(key.ReadDouble("eight", 0), 2.5);
  EXPECT_EQ(key.ReadDouble("dword", 9.5), 9.5);

  ASSERT_TRUE(key.WriteInt("w", -3));
  ASSERT_TRUE(key.WriteDouble("wd", 0.1));
  // WriteInt stores its 4 bytes as REG_BINARY, while ReadInt also accepts REG_DWORD, as with
  // "dword" above.
  EXPECT_EQ(key.GetValueType("w"), REG_BINARY);
  EXPECT_EQ(key.GetValueType("nothing"), 0u);
  EXPECT_EQ(key.GetLastResult(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.ReadInt("w", 0), -3);
  EXPECT_EQ(key.ReadDouble("wd", 0), 0.1);
}

TEST(RegistryKey, StringsUpTo254Characters) {
  const char* path = "Software\\KeyTest\\Strings";
  CRegistryKey key;
  ASSERT_TRUE(key.Open(path, true, false));
  CString text254('x', 254);
  ASSERT_TRUE(key.WriteString("s", text254));
  HKEY raw = nullptr;
  uint32_t size = 0, type = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &raw), 0);
  ASSERT_EQ(RegQueryValueEx(raw, "s", nullptr, &type, nullptr, &size), 0);
  RegCloseKey(raw);
  // 254 characters plus the terminator.
  EXPECT_EQ(size, 255u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(key.ReadString("s", "default"), text254);

  // One character too many is refused as a whole: nothing is truncated and the earlier text
  // survives.
  EXPECT_FALSE(key.WriteString("s", CString('y', 255)));
  EXPECT_EQ(key.ReadString("s", "default"), text254);

  // A text of 255 characters stored by someone else does not fit and gives the default.
  CString text255('z', 255);
  SetRaw(path, "long", REG_SZ, text255.GetString(), 256);
  EXPECT_EQ(key.ReadString("long", "default"), "default");
  EXPECT_EQ(key.GetLastResult(), ERROR_MORE_DATA);

  // Binary data is never read as text, even when printable; expandable text is returned as is.
  SetRaw(path, "bin", REG_BINARY, "abc", 4);
  EXPECT_EQ(key.ReadString("bin", "default"), "default");
  // The size counts the terminator: 8 characters plus 1.
  SetRaw(path, "exp", REG_EXPAND_SZ, "%HOME%/x", 9);
  EXPECT_EQ(key.ReadString("exp", ""), "%HOME%/x");
  EXPECT_EQ(key.ReadString("missing", "d"), "d");
}
