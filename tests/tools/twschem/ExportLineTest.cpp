// `twschem edit`'s export line as users run it: the demo plug-in's module exported with answers to
// the export dialog, then loaded by the test host and, when installed, read by Ardour's scanner;
// lines that cannot export fail and leave OUT as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/twschem/EditKit.h"

namespace {

namespace fs = std::filesystem;

class TwschemExportLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = twtest::MakeTempSubdir("TwschemExportLine");
    plugin = dir + "/Demo.so";
    ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin}), 0);
  }
  static int Edit(const std::string& script, std::string* output) {
    return twtest::RunTwschemEdit(dir, plugin, dir + "/edited.so", script, output);
  }
  // The test host's answers on the plug-in (a copy without blanks in its name).
  static std::string HostInfo(const std::string& file) {
    const std::string copy = dir + "/hosted.so";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    const std::string script = dir + "/info.twh";
    const std::string text = "open ${P}\ninfo\neffectname\nvendor\n";
    twtest::WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
    std::string out;
    EXPECT_EQ(twtest::RunCommand({TW_TWHOST, script, "--var", "P=" + copy}, &out, true), 0) << out;
    return out;
  }
  static std::string dir, plugin;
};
std::string TwschemExportLine::dir, TwschemExportLine::plugin;

TEST_F(TwschemExportLine, ExportsA64BitPluginThatHostsLoad) {
  const std::string out = dir + "/plugins";
  std::string output;
  ASSERT_EQ(Edit("export " + out + " 8909=Exported 8918=ExPt 8912=Maker 8913=7x 8910=1\n", &output), 0) << output;
  const std::string file = out + "/Exported (64).so";
  EXPECT_EQ(output, "exported " + file + "\n");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(out + "/Exported.so"));  // the 32-bit record is off
  const std::string info = HostInfo(file);
  for (const char* expected : {"uniqueID 'ExPt'", "inputs 2 outputs 2", "effectname: answer 1 \"Exported\"",
                               "vendor: answer 1 \"Maker\""})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;

  // Exported again over the file: the overwrite question is answered OK and the file rewritten.
  ASSERT_EQ(Edit("export " + out + " 8909=Exported 8918=Zz9z\n", &output), 0) << output;
  EXPECT_NE(HostInfo(file).find("uniqueID 'Zz9z'"), std::string::npos);

  if (twtest::Sanitized()) GTEST_SKIP() << "the scanner cannot load a library built with a sanitizer";
  const char* scanner = "/usr/lib/ardour7/ardour-vst-scanner";
  if (access(scanner, X_OK) != 0) GTEST_SKIP() << "Ardour's VST scanner is not installed (package ardour)";
  std::string scanned;
  ASSERT_EQ(twtest::RunCommand({"env", "LD_LIBRARY_PATH=/usr/lib/ardour7", scanner, "-f", "-v", dir + "/hosted.so"}, &scanned), 0)
      << scanned;
  // 'Zz9z' as the scanner prints the id: big-endian characters as a number.
  for (const char* expected : {"id=\"1517959546\"", "name=\"Exported\"", "n_inputs=\"2\"", "n_outputs=\"2\""})
    EXPECT_NE(scanned.find(expected), std::string::npos) << expected << "\n" << scanned;
}

TEST_F(TwschemExportLine, LinesThatCannotExportFail) {
  const struct {
    const char* script;
    const char* why;
  } rows[] = {
      {"export\n", "usage: export FOLDER"},
      {"export /tmp/x 8909\n", "bad answer 8909"},
      {"export /tmp/x 8909=\n", "nothing was exported: 8922"},  // no name: the export button stays off
  };
  for (const auto& row : rows) {
    fs::remove(dir + "/edited.so");
    std::string output;
    EXPECT_EQ(Edit(row.script, &output), 1) << row.script;
    EXPECT_NE(output.find(std::string("twschem: line 1: ") + row.why), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir + "/edited.so"));
  }
}

}  // namespace
