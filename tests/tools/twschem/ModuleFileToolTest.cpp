// twschem on module files: `twschem module` writes the module of a plug-in, a bare module record or
// a module file, whose header python3 reads and whose dump is the input's module; module files are
// dumped, resaved byte for byte, rendered and edited like any schematic, and refused ones named.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

class TwschemModuleFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = twtest::MakeTempSubdir("TwschemModuleFile");
    plugin = dir + "/Demo.so";
    ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin}), 0);
    fixtures = dir + "/fixtures";
    ASSERT_EQ(twtest::RunCommand({"mkdir", "-p", fixtures}), 0);
    ASSERT_EQ(twtest::RunCommand({"python3", Script(), fixtures}), 0);
  }
  static std::string Script() { return twtest::SourceDir() + "/tests/editor/modulefile/module_files.py"; }
  static int Twschem(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), TW_TWSCHEM);
    return twtest::RunCommand(args, out, true);
  }
  static std::string Dump(const std::string& file) {
    std::string out;
    EXPECT_EQ(Twschem({"dump", file}, &out), 0) << out;
    return out;
  }
  // The component tree of a dump: what follows its "schematic:" line, or its first line.
  static std::string Tree(const std::string& dump) {
    const size_t at = dump.find("schematic:\n");
    return at != std::string::npos ? dump.substr(at + 11) : dump.substr(dump.find('\n') + 1);
  }
  // The top line's position as a library module holds it: at 0,0.
  static std::string AtOrigin(std::string tree) {
    const size_t at = tree.find(" at ");
    const size_t end = tree.find_first_of(" \n", at + 4);
    return tree.replace(at, end - at, " at 0,0");
  }
  static std::string Header(const std::string& file) {
    std::string out;
    EXPECT_EQ(twtest::RunCommand({"python3", Script(), "--parse", file}, &out), 0) << out;
    return out.substr(0, out.find("|record"));
  }
  static bool Same(const std::string& a, const std::string& b) { return twtest::RunCommand({"cmp", "-s", a, b}) == 0; }
  static std::string dir, plugin, fixtures;
};
std::string TwschemModuleFile::dir, TwschemModuleFile::plugin, TwschemModuleFile::fixtures;

TEST_F(TwschemModuleFile, WritesThePluginsRootModule) {
  const std::string out = dir + "/root.dav";
  ASSERT_EQ(Twschem({"module", plugin, out, "--name", "Caf\xc3\xa9 Demo", "--tag", "fx", "--tag", "demo"}), 0);
  const std::string header = Header(out);
  EXPECT_EQ(header.rfind("161|Caf\xc3\xa9 Demo|", 0), 0u) << header;
  EXPECT_NE(header.find("|fx,demo"), std::string::npos) << header;
  const std::string dump = Dump(out);
  EXPECT_EQ(dump.rfind("module file, versioned form, version 161\nname: \"Caf\xe9 Demo\"\ntags: \"fx\" \"demo\"\n", 0),
            0u)
      << dump;
  EXPECT_EQ(Tree(dump), AtOrigin(Tree(Dump(plugin))));

  // Written again from the module file, with its own name and tags, and resaved: the same bytes.
  ASSERT_EQ(Twschem({"module", out, dir + "/again.dav"}), 0);
  EXPECT_TRUE(Same(out, dir + "/again.dav"));
  ASSERT_EQ(Twschem({"resave", out, dir + "/resaved.dav"}), 0);
  EXPECT_TRUE(Same(out, dir + "/resaved.dav"));
  // Renamed and retagged, the module stays.
  ASSERT_EQ(Twschem({"module", out, dir + "/renamed.dav", "--name", "Other", "--tag", "x"}), 0);
  EXPECT_NE(Header(dir + "/renamed.dav").find("|Other|"), std::string::npos);
  EXPECT_EQ(Tree(Dump(dir + "/renamed.dav")), Tree(dump));
}

// A bare module record keeps its label as the name; its module at 0,0 dumps as it did.
TEST_F(TwschemModuleFile, WritesABareRecordsModule) {
  const std::string labelled = dir + "/labelled.twm";
  const std::string script = dir + "/script.txt";
  const std::string lines = "add 256 3 4\nadd 256 12 4\nlink 0 1 1 0\n";
  twtest::WriteFileBytes(script, std::vector<uint8_t>(lines.begin(), lines.end()));
  ASSERT_EQ(Twschem({"edit", "--empty", labelled, script}), 0);
  const std::string out = dir + "/record.dav";
  ASSERT_EQ(Twschem({"module", labelled, out}), 0);
  EXPECT_EQ(Tree(Dump(out)), AtOrigin(Tree(Dump(labelled))));
  // Edited as a schematic: the name and tags of the file read stay.
  ASSERT_EQ(Twschem({"module", out, dir + "/tagged.dav", "--name", "Tagged", "--tag", "t"}), 0);
  const std::string more = "add 256 3 12\n";
  twtest::WriteFileBytes(script, std::vector<uint8_t>(more.begin(), more.end()));
  ASSERT_EQ(Twschem({"edit", dir + "/tagged.dav", dir + "/edited.dav", script}), 0);
  const std::string edited = Dump(dir + "/edited.dav");
  EXPECT_NE(edited.find("name: \"Tagged\"\ntags: \"t\"\n"), std::string::npos) << edited;
  EXPECT_NE(edited.find("    [2] 256 "), std::string::npos) << edited;
}

// The texts of the header and the labels are dumped whole, a NUL byte among them, each byte that
// would not stand on the line escaped.
TEST_F(TwschemModuleFile, DumpsEveryByteOfItsTextsEscaped) {
  const std::string dump = Dump(fixtures + "/controls.dav");
  EXPECT_EQ(dump.rfind("module file, versioned form, version 161\n"
                       "name: \"A\\x00B \\\"q\\\" \\\\ end\"\n"
                       "tags: \"t\\x00x\"\n",
                       0),
            0u)
      << dump;
  EXPECT_NE(dump.find("schematic:\n1 CInstCustom \"L\\\"\\\\\\r\\n\" at "), std::string::npos) << dump;
  EXPECT_NE(dump.find("    [0] 256 CInstBoolNot \"not0\""), std::string::npos) << dump;
}

// Every readable form is dumped and rendered; a resave of the current form is the same bytes.
TEST_F(TwschemModuleFile, ReadsModuleFilesWhereverSchematicsAre) {
  EXPECT_EQ(Dump(fixtures + "/raw.RMO").rfind("module file, raw form, version 161\nname: \"\"\n", 0), 0u);
  for (const char* name : {"v78.dav", "v129.dav", "v161.dav", "raw.RMO", "wide.dav"}) {
    SCOPED_TRACE(name);
    const std::string dump = Dump(fixtures + "/" + name);
    EXPECT_NE(dump.find("    [0] 256 CInstBoolNot \"not0\""), std::string::npos) << dump;
    EXPECT_EQ(Twschem({"render", fixtures + "/" + name, dir + "/render.png"}), 0);
  }
  ASSERT_EQ(Twschem({"resave", fixtures + "/canonical.dav", dir + "/canonical.dav"}), 0);
  EXPECT_TRUE(Same(fixtures + "/canonical.dav", dir + "/canonical.dav"));
}

// Refused files end with their reason; nothing is written from them.
TEST_F(TwschemModuleFile, NamesRefusedFiles) {
  struct Row {
    const char* file;
    const char* reason;
  } rows[] = {
      {"v77.dav", "module file version 77 (this build reads 78 to 161)"},
      {"v162.dav", "module file version 162 (this build reads 78 to 161)"},
      {"huge_types.dav", "damaged module file, or one that holds no module"},
      {"unknown_type.dav", "damaged module file, or one that holds no module"},
  };
  for (const Row& row : rows) {
    std::string out;
    EXPECT_EQ(Twschem({"dump", fixtures + "/" + row.file}, &out), 1);
    EXPECT_NE(out.find(row.reason), std::string::npos) << out;
    EXPECT_EQ(Twschem({"module", fixtures + "/" + row.file, dir + "/refused.dav"}, &out), 1);
  }
  struct stat st {};
  EXPECT_NE(stat((dir + "/refused.dav").c_str(), &st), 0);
  std::string out;
  EXPECT_EQ(Twschem({"module", plugin, dir + "/x.dav", "--name"}, &out), 2);
  EXPECT_EQ(Twschem({"module", plugin, dir + "/x.dav", "--colour", "red"}, &out), 2);
}

}  // namespace
