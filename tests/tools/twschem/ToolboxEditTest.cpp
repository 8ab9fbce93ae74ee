// twschem edit's module-file drop and toolbox lines, run as users run them with the data folder
// in a folder of the test's own: where a placed module lands, the files "toolbox add" and
// "toolbox drop" write (compared with python3's), and the recent list a second run reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/twschem/EditKit.h"

namespace fs = std::filesystem;

namespace {

class TwschemToolboxEdit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = twtest::MakeTempSubdir("TwschemToolboxEdit");
    ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, dir + "/Demo.so"}), 0);
    ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "module", dir + "/Demo.so", dir + "/tagged.dav", "--name", "Tagged",
                                  "--tag", "audio", "--tag", "a/b"}),
              0);
  }
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    oldData = old ? old : "";
    data = twtest::MakeTempSubdir("TwschemToolboxData");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  void TearDown() override { setenv("XDG_DATA_HOME", oldData.c_str(), 1); }
  int Edit(const std::string& script, std::string* output = nullptr) {
    return twtest::RunTwschemEdit(dir, "--empty", dir + "/out.sch", script, output);
  }
  std::string Dump() {
    std::string out;
    EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "dump", dir + "/out.sch"}, &out), 0) << out;
    return out;
  }
  std::string AppData() const { return data + "/Tarnwick"; }
  static std::string dir;
  std::string data, oldData;
};
std::string TwschemToolboxEdit::dir;

TEST_F(TwschemToolboxEdit, PlacedModuleFileLandsOnTheGridAsOneDrop) {
  std::string out;
  ASSERT_EQ(Edit("place " + dir + "/tagged.dav 100 52\nmodified\nundo\nmodified\nredo\nmodified\n", &out), 0) << out;
  EXPECT_EQ(out, "modified 1\nmodified 0\nmodified 1\n");
  // 100 / 8 and 52 / 8, rounded half away from zero.
  EXPECT_NE(Dump().find("\n    [0] 1 CInstCustom \"Tarnwick Demo\" at 13,7 "), std::string::npos) << Dump();
  EXPECT_EQ(Edit("place " + dir + "/missing.dav 0 0\n", &out), 1);
  EXPECT_NE(out.find("line 1: no module in"), std::string::npos) << out;
}

TEST_F(TwschemToolboxEdit, AddAndDropWriteTheFilesAndASecondRunListsTheRecentItem) {
  // A tagged module file already in the user library: the tag files name it.
  fs::create_directories(AppData() + "/Modules/User");
  const std::string tagged = AppData() + "/Modules/User/tagged.dav";
  fs::copy_file(dir + "/tagged.dav", tagged);

  std::string out;
  ASSERT_EQ(Edit("place " + dir + "/tagged.dav 100 52\nselect 0\ntoolbox add\ntoolbox drop 22 200 52\n"
                 "toolbox search Tarnwick Demo\ntoolbox\n",
                 &out),
            0)
      << out;
  const std::string added = AppData() + "/Modules/User/Tarnwick Demo.dav";
  EXPECT_TRUE(fs::is_regular_file(added));
  EXPECT_EQ(out, "toolbox: recent p22\"Assembler\"; 1 items; m\"Tarnwick Demo\"\n");
  EXPECT_NE(Dump().find("] 22 "), std::string::npos);

  // recent.dat: the dropped primitive at its catalogue place (read from the file: the catalogue's
  // order is the toolbox's own), the rest as python3 writes it; the tag files name both modules.
  const std::vector<uint8_t> recent = twtest::ReadFileBytes(AppData() + "/recent.dat");
  ASSERT_EQ(recent.size(), 2u + 12u + 4u);
  const int32_t index = recent[2] | (recent[3] << 8) | (recent[4] << 16) | (recent[5] << 24);
  EXPECT_GT(index, 0);
  const std::string expected = dir + "/expected";
  fs::create_directories(expected);
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/editor/toolbox/toolbox_files.py", "recent",
                                expected + "/recent", "p," + std::to_string(index) + ",22", "--", "tag",
                                expected + "/audio", "audio", "m," + tagged, "--", "tag", expected + "/ab", "a/b",
                                "m," + tagged}),
            0);
  EXPECT_EQ(recent, twtest::ReadFileBytes(expected + "/recent"));
  EXPECT_EQ(twtest::ReadFileBytes(AppData() + "/Tags/audio.tag"), twtest::ReadFileBytes(expected + "/audio"));
  EXPECT_EQ(twtest::ReadFileBytes(AppData() + "/Tags/a_b.tag"), twtest::ReadFileBytes(expected + "/ab"));

  // A second run reads the recent list back.
  ASSERT_EQ(Edit("toolbox search Assembler\ntoolbox\n", &out), 0) << out;
  EXPECT_EQ(out.substr(0, out.find(';')), "toolbox: recent p22\"Assembler\"");

  // Lines that cannot run.
  EXPECT_EQ(Edit("toolbox drop NoSuchItem 1 1\n", &out), 1);
  EXPECT_NE(out.find("the toolbox has no item NoSuchItem"), std::string::npos) << out;
  EXPECT_EQ(Edit("toolbox add\n", &out), 1);
  EXPECT_NE(out.find("nothing is selected"), std::string::npos) << out;
}

}  // namespace

namespace {

// The plug-in's own audio input and output are found by the words a user looks for them with.
TEST_F(TwschemToolboxEdit, TheModuleInputAndOutputAreFoundByTheirHelpTexts) {
  for (const char* word : {"audio", "input", "output", "plug-in", "host"}) {
    SCOPED_TRACE(word);
    std::string out;
    ASSERT_EQ(Edit(std::string("toolbox search ") + word + "\ntoolbox\n", &out), 0) << out;
    EXPECT_NE(out.find(" p138\"In\""), std::string::npos) << out.substr(0, 600);
    EXPECT_NE(out.find(" p139\"Out\""), std::string::npos) << out.substr(0, 600);
  }
}

}  // namespace
