// The application profile in the settings store (read back from the store file itself) and, for
// the plug-in, in the process only; values of the other type read as the fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/registry/AppProfile.h"
#include "platform/registry/Registry.h"

namespace {

std::string StoreText() {
  std::ifstream in(GetRegistryStorePath(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AppProfileTest : public ::testing::Test {
 protected:
  void TearDown() override { AppProfile::UseSettingsStore(false); }
};

TEST_F(AppProfileTest, AnApplicationKeepsItInTheSettingsStore) {
  AppProfile::UseSettingsStore(true);
  const std::string section = "CrystalEdit\\Find";
  ASSERT_TRUE(AppProfile::WriteString(section, "FindWhat", "caf\xE9 \"q\""));
  ASSERT_TRUE(AppProfile::WriteInt(section, "MatchCase", 1));
  ASSERT_TRUE(AppProfile::WriteInt(section, "WholeWord", -2));
  EXPECT_EQ(AppProfile::GetString(section, "FindWhat", "-"), "caf\xE9 \"q\"");
  EXPECT_EQ(AppProfile::GetInt(section, "MatchCase", 7), 1);
  EXPECT_EQ(AppProfile::GetInt(section, "WholeWord", 7), -2);
  // Missing entries and values of the other type give the fallback.
  EXPECT_EQ(AppProfile::GetString(section, "Nothing", "dflt"), "dflt");
  EXPECT_EQ(AppProfile::GetString(section, "MatchCase", "dflt"), "dflt");
  EXPECT_EQ(AppProfile::GetInt(section, "FindWhat", 9), 9);
  EXPECT_EQ(AppProfile::GetInt("No\\Such\\Section", "x", 5), 5);

  // The store file holds them under the user's key of the product, texts as strings and numbers as
  // 4-byte words.
  const std::string text = StoreText();
  const size_t key = text.find("key HKEY_CURRENT_USER \"Software\" \"Ombrevik\" \"Tarnwick\" \"CrystalEdit\" \"Find\"\n");
  ASSERT_NE(key, std::string::npos) << text;
  const std::string values = text.substr(key, text.find("\nkey", key + 1) - key);
  EXPECT_NE(values.find("value \"FindWhat\" sz \"caf\\xe9 \\\"q\\\"\""), std::string::npos) << values;
  EXPECT_NE(values.find("value \"MatchCase\" dword hex:01000000"), std::string::npos) << values;
  EXPECT_NE(values.find("value \"WholeWord\" dword hex:feffffff"), std::string::npos) << values;
}

TEST_F(AppProfileTest, ThePlugInKeepsItInTheProcess) {
  AppProfile::UseSettingsStore(false);
  const std::string before = StoreText();
  ASSERT_TRUE(AppProfile::WriteString("Plug\\Find", "FindWhat", "abc"));
  ASSERT_TRUE(AppProfile::WriteInt("Plug\\Find", "MatchCase", 3));
  EXPECT_EQ(AppProfile::GetString("Plug\\Find", "FindWhat", ""), "abc");
  EXPECT_EQ(AppProfile::GetInt("Plug\\Find", "MatchCase", 0), 3);
  EXPECT_EQ(AppProfile::GetInt("Plug\\Find", "FindWhat", 4), 4);  // a text is no number
  EXPECT_EQ(AppProfile::GetString("Plug\\Find", "MatchCase", "d"), "d");
  EXPECT_EQ(StoreText(), before);
  AppProfile::UseSettingsStore(true);
  EXPECT_EQ(AppProfile::GetString("Plug\\Find", "FindWhat", "none"), "none");
}

}  // namespace
