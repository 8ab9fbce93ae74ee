// A module record written byte by byte (tests/fixtures/values/make_data_schematic.py) with one
// component of every int-array, queue, stack, curve, reshaping, memory-block, rule, parser and
// state-machine class, loaded and re-saved by twschem as the product loads them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace data_schematic_fixture_test {

std::string DataFixture() { return std::string(TW_VALUE_FIXTURES) + "/data_types.twm"; }

TEST(DataSchematicFixture, EveryClassLoadsWithoutPlaceholdersAndResavesByteForByte) {
  std::string dump;
  ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "dump", DataFixture()}, &dump, true), 0) << dump;
  EXPECT_EQ(dump.find("Placeholder"), std::string::npos) << dump;
  for (const char* line : {"[0] 336 CInstIntArray", "[6] 238 CInstFloatStack", "[9] 357 CInstBiquadPhase",
                           "[13] 195 CInstFloatArrayNorm", "[18] 490 CInstIntArrayToIntMem \"\" at 66,10 in[IntArray] out[Mem]",
                           "[24] 250 CInstRuleAction", "[31] 243 CInstCustomParser", "[32] 268 CInstStateMachine"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  const std::string dir = twtest::MakeTempSubdir("data_fixture");
  ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "resave", DataFixture(), dir + "/again.twm"}, nullptr, true), 0);
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/again.twm"), twtest::ReadFileBytes(DataFixture()));
}

}  // namespace data_schematic_fixture_test
