// twschem render on the exported demo plug-in: two scales checked by an independent PNG reader
// against the plug-in's listing, and the failures that must leave no picture behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

class TwschemRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = twtest::MakeTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = dir + "/Demo.so";
    ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin}), 0);
  }
  static int Twschem(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), TW_TWSCHEM);
    return twtest::RunCommand(args, out);
  }
  std::string dir, plugin;
};

TEST_F(TwschemRender, DemoPluginAtScales8And16) {
  const std::string small = dir + "/demo-8.png", large = dir + "/demo-16.png";
  ASSERT_EQ(Twschem({"render", plugin, small}), 0);  // 8 is the default
  ASSERT_EQ(Twschem({"render", plugin, large, "--scale", "16"}), 0);
  // The listing gives the grid positions the pictures are checked against.
  std::string listing;
  ASSERT_EQ(Twschem({"dump", plugin}, &listing), 0);
  const std::string dump = dir + "/demo.txt";
  twtest::WriteFileBytes(dump, std::vector<uint8_t>(listing.begin(), listing.end()));
  std::string out;
  const int rc = twtest::RunCommand(
      {"python3", twtest::SourceDir() + "/tests/tools/twschem/render_check.py", small, large, dump}, &out);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(TwschemRender, NothingIsWrittenWhenTheFileDoesNotLoadOrTheScaleIsBad) {
  const std::string bad = dir + "/bad.so", png = dir + "/out.png";
  twtest::WriteFileBytes(bad, {'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'h', 'e', 'm', 'a', 't', 'i', 'c'});
  std::string out;
  EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "render", bad, png}, &out, true), 1);
  EXPECT_NE(out.find("does not load"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(png));
  for (const char* scale : {"0", "-8", "abc", "1e9"}) {
    EXPECT_EQ(Twschem({"render", plugin, png, "--scale", scale}), 2) << scale;
    EXPECT_FALSE(std::filesystem::exists(png)) << scale;
  }
}

}  // namespace
