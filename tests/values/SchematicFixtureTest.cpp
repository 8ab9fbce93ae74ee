// Module records written byte by byte (tests/fixtures/values/make_value_fixtures.py) with one
// component of every any-type class, loaded and re-saved by twschem as the product loads them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Checks through twschem that components whose pins take different value types keep those types
// when loaded and saved. Current records must be re-saved unchanged, while records with retired
// ids are first converted by a save and then examined in their new form. A record with a bad pin
// count must be refused.
std::string Fixture(const char* name) { return std::string(TW_VALUE_FIXTURES) + "/" + name; }

int Twschem(std::vector<std::string> args, std::string* out = nullptr) {
  args.insert(args.begin(), TW_TWSCHEM);
  return twtest::RunCommand(args, out, true);
}

TEST(ValueSchematicFixtures, EveryClassLoadsWithItsStoredTypesAndResavesByteForByte) {
  std::string dump;
  ASSERT_EQ(Twschem({"dump", Fixture("any_types.twm")}, &dump), 0) << dump;
  EXPECT_EQ(dump.find("Placeholder"), std::string::npos);
  // These entries carry no index, so they match wherever the component stands in the listing. The
  // pin lists matter most: the builder turns three Float inputs into a FloatArray, and the split
  // gives four String outputs for one StringArray.
  for (const char* line : {"1042 CInstAllAdd \"\" at 2,2 in[Float,Float] out[Float]",
                           "1053 CInstAllTSwitch \"\" at 2,18 in[Float,Trigger] out[Float]",
                           "1059 CInstAllArrayBuilder \"\" at 10,26 in[Float,Float,Float] out[FloatArray]",
                           "1063 CInstAllArraySplit \"\" at 18,26 in[StringArray] out[String,String,String,String]",
                           "137 CInstSelector \"\" at 26,26 in[Int,Float,Float,Template] out[Float]"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  const std::string dir = twtest::MakeTempSubdir("value_fixtures");
  ASSERT_EQ(Twschem({"resave", Fixture("any_types.twm"), dir + "/again.twm"}), 0);
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/again.twm"), twtest::ReadFileBytes(Fixture("any_types.twm")));
}

TEST(ValueSchematicFixtures, RetiredIdsLoadAsTheCurrentClassesAndSaveUnderTheirIds) {
  const std::string dir = twtest::MakeTempSubdir("value_fixtures_retired");
  // The save has to come first, because the listing below is taken from the new file and so shows
  // the ids that were written.
  ASSERT_EQ(Twschem({"resave", Fixture("retired_ids.twm"), dir + "/current.twm"}), 0);
  std::string dump;
  ASSERT_EQ(Twschem({"dump", dir + "/current.twm"}, &dump), 0) << dump;
  EXPECT_EQ(dump.find("Placeholder"), std::string::npos);
  // Indices 0 and 2 share id 1042 but differ in pin types, Float against String, so the type must
  // survive the change of id.
  for (const char* line : {"[0] 1042 CInstAllAdd \"\" at 2,2 in[Float,Float] out[Float]",
                           "[2] 1042 CInstAllAdd \"\" at 18,2 in[String,String] out[String]",
                           "[16] 1045 CInstAllDivide", "[41] 1053 CInstAllTSwitch",
                           "[67] 1059 CInstAllArrayBuilder \"\" at 58,50 in[String,String] out[StringArray]",
                           "137 CInstSelector"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  // Re-saved under the current ids, the file loads and saves the same bytes again.
  ASSERT_EQ(Twschem({"resave", dir + "/current.twm", dir + "/again.twm"}), 0);
  // The comparison is with the converted file and not the fixture, whose retired ids a save
  // replaces.
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/again.twm"), twtest::ReadFileBytes(dir + "/current.twm"));
}

TEST(ValueSchematicFixtures, APinCountPastTheGridFailsAsCorrupted) {
  std::string out;
  EXPECT_EQ(Twschem({"dump", Fixture("bad_count.twm")}, &out), 1);
  EXPECT_NE(out.find("File corrupted!"), std::string::npos) << out;
}

}  // namespace
