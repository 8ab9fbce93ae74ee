// twschem strings: the whole table, and the walk that finds referenced ids without a text.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"
#include "tools/twschem/StringListing.h"

namespace {

// An id referenced from here that no table has: the walk must report it with this file.
constexpr unsigned kPlantedId = 64999;
TW_SHOWN_TEXT(kPlantedId);

int Twschem(const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> argv{TW_TWSCHEM};
  argv.insert(argv.end(), args.begin(), args.end());
  return twtest::RunCommand(argv, out);
}

TEST(TwschemStrings, EveryIdTheSystemReferencesHasAText) {
  std::string out;
  EXPECT_EQ(Twschem({"strings", "--missing"}, &out), 0) << out;
  EXPECT_EQ(out, "");
}

TEST(StringListing, APlantedIdWithoutATextIsReportedWithWhereItIsReferenced) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_GE(PrintMissingStrings(file), 1);
  std::rewind(file);
  std::string out;
  for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
  std::fclose(file);
  EXPECT_NE(out.find("64999\ttests/tools/twschem/StringsTest.cpp\n"), std::string::npos) << out;
}

// Objects name files from the build folder: the source root is wherever the build was configured
// relative to it, and files made in the build folder start at ".".
TEST(StringListing, FilesAreNamedFromTheSourceRootWhereverTheBuildIs) {
  struct Case {
    const char* file;
    const char* sourceFromBuild;
    const char* expected;
  } cases[] = {
      {"../tests/a/b.cpp", "..", "tests/a/b.cpp"},
      {"..//tests/a/b.cpp", "../", "tests/a/b.cpp"},
      {"../../../work/src/tests/a/b.cpp", "../../../work/src", "tests/a/b.cpp"},
      {"../../../work/src/tests/a/b.cpp", "../../../work/src/", "tests/a/b.cpp"},
      {"./tests/a/b.cpp", ".", "tests/a/b.cpp"},
      {"./generated/s.cpp", "../../src", "generated/s.cpp"},
      {"../srcfoo/x.cpp", "../src", "../srcfoo/x.cpp"},
  };
  for (const Case& c : cases) EXPECT_EQ(SourceTreePath(c.file, c.sourceFromBuild), c.expected) << c.file;
}

// Twenty ids drawn at random from the table and reviewed by hand against what each component
// does: titles, pin labels and names, type names and help.
TEST(TwschemStrings, TheTablePrintsEveryTextOnceInIdOrderWithTheReviewedTexts) {
  std::string out;
  ASSERT_EQ(Twschem({"strings"}, &out), 0);
  std::map<unsigned, std::string> table;
  std::istringstream lines(out);
  unsigned last = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const unsigned id = static_cast<unsigned>(std::stoul(line.substr(0, tab)));
    EXPECT_GT(id, last) << line;
    last = id;
    table[id] = line.substr(tab + 1);
  }
  EXPECT_GT(table.size(), 5000u);
  const std::map<unsigned, std::string> reviewed = {
      {20090, "Answers true when the upper value is less than the lower one."},  // compare help
      {20095, "Less Than"},                                                     // compare name
      {20225, "Bitmap to store"},            // bitmap array: its bitmap input
      {20231, "Clear"},                      // bitmap array: clear trigger label
      {20312, "Name"},                       // preset float: name input label
      {21195, "Floor (Stream)"},             // stream floor: type name
      {21518, "Idx"},                        // an Int index input's label
      {21648, "Do not wait"},                // shell command: don't-wait input
      {21782, "Float Array Minimum"},        // float array minimum: type name
      {21911, "Digital output 1"},           // energy monitor: first output bit
      {21943, "Digital state 12"},           // energy monitor: a state output
      {21981, "Sig"},                        // GSM modem: signal output label
      {22622, "True while the host plays"},  // stream is-playing output
      {22627, "Tells whether a key is held down. Give a letter, Ctrl, Shift, Alt or a key code number; a trigger at "
              "either input sends the state on."},  // key-pressed help
      {23148, "B1"},                      // DAQ board: port B bit 1
      {23709, "Lvl"},                     // light sensor: level output label
      {23744, "On"},                      // power outlet: switch input label
      {24495, "Position minimum"},        // advanced servo: position minimum output
      {25868, "Note number"},             // voices to poly: pitch output name
      {26307, "Back button"},             // game pad: back button output
  };
  for (const auto& [id, text] : reviewed) EXPECT_EQ(table[id], text) << id;
}

}  // namespace
