// Module records with one component of every logic, float, conversion, counter, timed-value,
// trigger-utility, bus, multiplexer, matrix and expression class
// (tests/fixtures/values/make_logic_schematic.py), loaded and re-saved by twschem as the product
// loads them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Passes prepared module records through twschem and checks both what it lists and what it saves.
// A good record is dumped first, where chosen lines must appear and no placeholder may, and is
// then re-saved to a temporary folder and compared with the fixture. A damaged record must end in
// a reported error.
std::string LogicFixture(const char* name) { return std::string(TW_VALUE_FIXTURES) + "/" + name; }

int LogicTwschem(std::vector<std::string> args, std::string* out = nullptr) {
  args.insert(args.begin(), TW_TWSCHEM);
  return twtest::RunCommand(args, out, true);
}

TEST(LogicSchematicFixture, EveryClassLoadsWithItsPinsAndResavesByteForByte) {
  std::string dump;
  ASSERT_EQ(LogicTwschem({"dump", LogicFixture("logic_values.twm")}, &dump), 0) << dump;
  EXPECT_EQ(dump.find("Placeholder"), std::string::npos) << dump;
  // Each entry is searched for as a substring, so the short ones check only index, id and the
  // start of the class name. The listed positions follow rows of ten, 8 cells apart: index 12 is
  // column 2 of row 1, which gives 18,10.
  for (const char* line : {"[0] 439 CInstBooleanAnd \"\" at 2,2 in[Boolean,Boolean] out[Boolean]",
                           "[12] 509 CInstIntShiftRight \"\" at 18,10 in[Int,Int] out[Int]",
                           "[25] 99 CInstFloatPow \"\" at 42,18 in[Float,Float] out[Float]",
                           "[33] 1006 CInstIfThenElse \"\" at 26,26 in[String,String,String,StringArray,StringArray,"
                           "String] out[String]",
                           "[35] 257 CInstCounterUpDown \"\" at 42,26 in[Trigger,Trigger,Int,Int,Int,Int] "
                           "out[Int,Trigger,Trigger]",
                           "[39] 328 CInstFloatSlide", "[41] 262 CInstTriggerThread",
                           "[42] 1085 CInstTriggerToIndex \"\" at 18,34 in[Trigger,Trigger,Trigger] out[Int]"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  const std::string dir = twtest::MakeTempSubdir("logic_fixture");
  ASSERT_EQ(LogicTwschem({"resave", LogicFixture("logic_values.twm"), dir + "/again.twm"}), 0);
  // Comparing whole files also catches stored fields that the listing does not print.
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/again.twm"), twtest::ReadFileBytes(LogicFixture("logic_values.twm")));
}

TEST(LogicSchematicFixture, RoutingClassesLoadWithTheirPinsAndResaveByteForByte) {
  std::string dump;
  ASSERT_EQ(LogicTwschem({"dump", LogicFixture("routing_values.twm")}, &dump), 0) << dump;
  EXPECT_EQ(dump.find("Placeholder"), std::string::npos) << dump;
  // Neighbouring literals without a comma form one expected line; a comma between them would split
  // it into two weaker checks. Positions here step by 16 cells, so index 3 sits at 2 + 3 * 16 =
  // 50.
  for (const char* line : {"[0] 134 CInstBusCreate \"\" at 2,2 in[String,Template,Template] out[Bus]",
                           "[1] 200 CInstBusExtract \"\" at 18,2 in[String,Bus] out[Template,Template]",
                           "[2] 149 CInstMultiplexer \"\" at 34,2 in[Int,Float] out[Float,Float,Float,Template]",
                           "[3] 541 CInstModMatrix \"\" at 50,2 in[String,Stream,Stream,Template] "
                           "out[Stream,Stream,Template]",
                           "[4] 663 CInstMathEvaluator \"\" at 66,2 in[String,Float,Float] out[Float]"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  const std::string dir = twtest::MakeTempSubdir("routing_fixture");
  ASSERT_EQ(LogicTwschem({"resave", LogicFixture("routing_values.twm"), dir + "/again.twm"}), 0);
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/again.twm"), twtest::ReadFileBytes(LogicFixture("routing_values.twm")));
}

TEST(LogicSchematicFixture, AnInputCountPastTheGridFailsAsCorrupted) {
  std::string out;
  // Status and message are both checked, so a crash or some other error does not pass for the
  // detected corruption.
  EXPECT_EQ(LogicTwschem({"dump", LogicFixture("logic_bad_count.twm")}, &out), 1);
  EXPECT_NE(out.find("File corrupted!"), std::string::npos) << out;
}

}  // namespace
