// A module record with one component of every string, text-file, system and tempo class
// (tests/fixtures/values/make_text_schematic.py), loaded and re-saved by twschem as the product
// loads them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Loads a prepared module record through twschem, checks chosen lines of its listing and compares
// a re-saved copy with the original bytes. A second record with a bad count must be refused with
// an error.
std::string TextFixture(const char* name) { return std::string(TW_VALUE_FIXTURES) + "/" + name; }

int RunTwschem(std::vector<std::string> args, std::string* out = nullptr) {
  args.insert(args.begin(), TW_TWSCHEM);
  return twtest::RunCommand(args, out, true);
}

TEST(TextSchematicFixture, EveryClassLoadsAndResavesByteForByte) {
  std::string dump;
  ASSERT_EQ(RunTwschem({"dump", TextFixture("text_values.twm")}, &dump), 0) << dump;
  EXPECT_EQ(dump.find("Placeholder"), std::string::npos) << dump;
  // The long entries pin down the order of the connectors as well as their types. Index 28 is
  // column 8 of row 2 in rows of ten, so it stands at 66,18.
  for (const char* line : {"[12] 338 CInstStringArray \"\" at 18,10 in[String,Int,Trigger,Trigger,StringArray,Trigger,"
                           "Trigger] out[StringArray,Trigger,Int]",
                           "[19] 590 CInstStringStack", "[23] 488 CInstVoiceFilterLayer", "[26] 484 CInstSystemTime",
                           "[28] 495 CInstTimeSignature \"\" at 66,18 out[Float,Float]",
                           "[30] 287 CInstTextSave \"\" at 2,26 in[String,String,Trigger] out[Trigger]"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  const std::string dir = twtest::MakeTempSubdir("text_fixture");
  ASSERT_EQ(RunTwschem({"resave", TextFixture("text_values.twm"), dir + "/again.twm"}), 0);
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/again.twm"), twtest::ReadFileBytes(TextFixture("text_values.twm")));
}

TEST(TextSchematicFixture, ACountPastTheRecordFailsAsCorrupted) {
  std::string out;
  // Loading must end with status 1 and the message, so neither a partial listing nor a crash
  // counts as a pass.
  EXPECT_EQ(RunTwschem({"dump", TextFixture("text_bad_count.twm")}, &out), 1);
  EXPECT_NE(out.find("File corrupted!"), std::string::npos) << out;
}

}  // namespace
