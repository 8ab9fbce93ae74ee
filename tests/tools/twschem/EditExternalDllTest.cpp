// twschem edit on the external library component: addpin and delpin add and take away whole rows
// (an input and its output of one type) as one user step each; the result loads and resaves to
// the same bytes, undo returns to the input's bytes and redo to the result's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/twschem/EditKit.h"

namespace {

class TwschemEditExternalDll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = twtest::MakeTempSubdir("TwschemEditExternalDll");
    base = dir + "/base.twm";
    ASSERT_EQ(Edit("--empty", base, "add 1070 10 10\n"), 0);
  }
  static int Edit(const std::string& in, const std::string& out, const std::string& script,
                  std::string* output = nullptr) {
    return twtest::RunTwschemEdit(dir, in, out, script, output);
  }
  static bool Same(const std::string& a, const std::string& b) { return twtest::RunCommand({"cmp", "-s", a, b}) == 0; }
  // The component's line of the dump: its connector types.
  static std::string Pins(const std::string& file) {
    std::string out;
    EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "dump", file}, &out), 0) << out;
    const size_t at = out.find(" in[");
    return at == std::string::npos ? out : out.substr(at + 1, out.find(" title", at) - at - 1);
  }
  static std::string Repeat(const char* line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
  }
  static std::string dir, base;
};
std::string TwschemEditExternalDll::dir, TwschemEditExternalDll::base;

constexpr const char* kFixedIn = "String,String,Boolean,Trigger,Trigger,Value";
constexpr const char* kFixedOut = "Boolean,Boolean,Boolean,Invisible,Invisible,Invisible";

TEST_F(TwschemEditExternalDll, RowsComeAndGoAsPairsAndRoundTrip) {
  struct Row {
    const char* name;
    const char* script;
    std::string rows;  // the row types, for inputs and outputs alike
    int steps;
  } rows[] = {
      {"a first row after the fixed inputs is a Float", "addpin 0 5\n", "Float", 1},
      {"two rows, the second after the first, named by its output", "addpin 0 5\naddpin 0 13\n", "Float,Float", 2},
      {"the first of three rows taken away by its input", "addpin 0 5\naddpin 0 6\naddpin 0 7\ndelpin 0 6\n",
       "Float,Float", 4},
      {"the last row taken away by its output", "addpin 0 5\naddpin 0 6\ndelpin 0 15\n", "Float", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string done = dir + "/done.twm", resaved = dir + "/resaved.twm";
    const std::string undone = dir + "/undone.twm", redone = dir + "/redone.twm";
    std::string out;
    ASSERT_EQ(Edit(base, done, row.script, &out), 0) << out;
    EXPECT_EQ(Pins(done), std::string("in[") + kFixedIn + "," + row.rows + "] out[" + kFixedOut + "," + row.rows + "]");
    // What the edit wrote loads with its rows and is written again byte for byte.
    ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "resave", done, resaved}), 0);
    EXPECT_TRUE(Same(done, resaved));
    const std::string undo = std::string(row.script) + Repeat("undo\n", row.steps);
    ASSERT_EQ(Edit(base, undone, undo + "modified\n", &out), 0) << out;
    EXPECT_EQ(out, "modified 0\n");
    EXPECT_TRUE(Same(undone, base));
    ASSERT_EQ(Edit(base, redone, undo + Repeat("redo\n", row.steps), &out), 0) << out;
    EXPECT_TRUE(Same(redone, done));
  }
}

TEST_F(TwschemEditExternalDll, FixedConnectorsStay) {
  const std::string out = dir + "/out.twm";
  for (const auto& [script, message] : std::vector<std::pair<std::string, std::string>>{
           {"addpin 0 4\n", "line 1: pin 4 of 0 is a fixed connector"},
           {"delpin 0 5\n", "line 1: pin 5 of 0 is a fixed connector"},
           {"delpin 0 8\n", "line 1: pin 8 of 0 is a fixed connector"},
           {"delpin 0 12\n", "line 1: pin 12 of 0 does not exist"}}) {
    SCOPED_TRACE(script);
    std::string text;
    EXPECT_EQ(Edit(base, out, script, &text), 1);
    EXPECT_NE(text.find(message), std::string::npos) << text;
  }
}

}  // namespace
