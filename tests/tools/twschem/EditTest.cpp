// twschem edit as users run it, on the exported demo plug-in and on bare module records: each
// script's result, its undo back to the input's bytes and its redo back to the result, compared by
// cmp; synchronised copies following an edit; every kind of line that cannot run, which must
// leave OUT as it was; and modules nested up to the readers' bound, past which an edit is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/twschem/EditKit.h"

namespace {

class TwschemEdit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = twtest::MakeTempSubdir("TwschemEdit");
    plugin = dir + "/Demo.so";
    ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin}), 0);
  }
  // Writes the script next to the files and runs `twschem edit IN OUT SCRIPT`; out collects
  // standard output and error.
  static int Edit(const std::string& in, const std::string& out, const std::string& script,
                  std::string* output = nullptr) {
    return twtest::RunTwschemEdit(dir, in, out, script, output);
  }
  static bool Same(const std::string& a, const std::string& b) { return twtest::RunCommand({"cmp", "-s", a, b}) == 0; }
  static std::string Dump(const std::string& file) {
    std::string out;
    EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "dump", file}, &out), 0) << out;
    return out;
  }
  static std::string Repeat(const char* line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
  }
  static std::string dir, plugin;
};
std::string TwschemEdit::dir, TwschemEdit::plugin;

// Two equal pairs of linked values made into modules (children 19 and 20 of the root) and
// synchronised: nine user steps.
const char* const kTwoSyncedModules =
    "add 11 20 20\nadd 11 30 20\nlink 19 1 20 0\nselect 19 20\nmakemodule\n"
    "add 11 20 40\nadd 11 30 40\nlink 20 1 21 0\nselect 20 21\nmakemodule\nsync 19 20\n";

TEST_F(TwschemEdit, ScriptsUndoToTheInputsBytesAndRedoToTheirOwn) {
  // The demo's root: 6 is the preset manager, whose output 0 (pin 11) feeds 7 to 16; 8, 11 and
  // 14 take two links each besides.
  struct Row {
    const char* name;
    std::string script;
    int steps;
  } rows[] = {
      {"add and link", "add 11 20 20\nadd 11 30 20\nlink 19 1 20 0\n", 3},
      {"move two linked", "select 8 9\nmove 3 -2\n", 1},
      {"delete one with links both ways", "select 8\ndelete\n", 1},
      {"take an input's top link", "unlink 8 2\n", 1},
      {"make a module of three fed by one output", "select 8 9 10\nmakemodule\n", 1},
      {"outputs added to a script component, its input deleted",
       "add 1110 5 30\naddpin 19 -2\naddpin 19 1\ndelpin 19 0\n", 4},
      {"inputs added to a script component at the front and after the first",
       "add 1110 5 30\naddpin 19 -1\naddpin 19 0\n", 3},
      {"synchronise two made modules", kTwoSyncedModules, 9},
      {"rename one with spaces, then another", "rename 7 Two  words\nrename 8 x\n", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string done = dir + "/done.so", undone = dir + "/undone.so", redone = dir + "/redone.so";
    std::string out;
    ASSERT_EQ(Edit(plugin, done, row.script + "modified\n", &out), 0) << out;
    EXPECT_EQ(out, "modified 1\n");
    EXPECT_FALSE(Same(done, plugin));
    const std::string undo = row.script + Repeat("undo\n", row.steps);
    ASSERT_EQ(Edit(plugin, undone, undo + "modified\n", &out), 0) << out;
    EXPECT_EQ(out, "modified 0\n");
    EXPECT_TRUE(Same(undone, plugin));
    ASSERT_EQ(Edit(plugin, redone, undo + Repeat("redo\n", row.steps), &out), 0) << out;
    EXPECT_TRUE(Same(redone, done));
  }
}

TEST_F(TwschemEdit, AnAddInOneSynchronisedCopyReachesTheOtherAndOneUndoTakesBothBack) {
  const std::string synced = dir + "/synced.so", added = dir + "/added.so", undone = dir + "/undone-add.so";
  ASSERT_EQ(Edit(plugin, synced, kTwoSyncedModules), 0);
  const std::string addInFirst = std::string(kTwoSyncedModules) + "show 19\nadd 11 5 5\nshow\n";
  std::string out;
  ASSERT_EQ(Edit(plugin, added, addInFirst, &out), 0) << out;
  // Both modules list the same three children.
  const std::string dump = Dump(added);
  const size_t first = dump.find("    [19] 1 CInstCustom"), second = dump.find("    [20] 1 CInstCustom");
  ASSERT_NE(first, std::string::npos) << dump;
  ASSERT_NE(second, std::string::npos) << dump;
  // A module's lines up to the next line of the root (indented by four spaces only).
  auto children = [&](size_t from) {
    const size_t start = dump.find('\n', from) + 1;
    size_t end = start;
    while (end < dump.size() && dump.compare(end, 8, "        ") == 0) end = dump.find('\n', end) + 1;
    return dump.substr(start, end - start);
  };
  EXPECT_EQ(children(first), children(second));
  EXPECT_NE(children(first).find("[2] 11 CInstAllEdit \"\" at 5,5"), std::string::npos) << dump;
  ASSERT_EQ(Edit(plugin, undone, addInFirst + "undo\n"), 0);
  EXPECT_TRUE(Same(undone, synced));
}

TEST_F(TwschemEdit, AnEmptyModuleIsWrittenAsABareRecordThatEditsAgain) {
  const std::string empty = dir + "/empty.twm", one = dir + "/one.twm", back = dir + "/back.twm";
  const std::string resaved = dir + "/resaved.twm";
  std::string out;
  ASSERT_EQ(Edit("--empty", empty, ""), 0);
  EXPECT_EQ(Dump(empty), "component record\n1 CInstCustom \"\" at 0,0\n");
  // The script from standard input.
  const std::string script = dir + "/stdin.txt";
  const std::string text = "add 11 5 5\nadd 11 15 5\nlink 0 1 1 0\nmodified\n";
  twtest::WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
  const std::string fromStdin = "\"$0\" edit --empty \"$1\" - < \"$2\"";
  ASSERT_EQ(twtest::RunCommand({"sh", "-c", fromStdin, TW_TWSCHEM, one, script}, &out, true), 0) << out;
  EXPECT_EQ(out, "modified 1\n");
  EXPECT_NE(Dump(one).find("    link 0.0 -> 1.0"), std::string::npos) << Dump(one);
  // A bare record edits as a plug-in does: undone, it is what resave writes.
  ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "resave", one, resaved}), 0);
  ASSERT_EQ(Edit(one, back, "select 0\ndelete\nundo\n"), 0);
  EXPECT_TRUE(Same(back, resaved));
  EXPECT_TRUE(Same(back, one));
}

TEST_F(TwschemEdit, ALineThatCannotRunNamesItselfAndLeavesOutAsItWas) {
  struct Row {
    std::string script;
    const char* message;
  } rows[] = {
      {"frobnicate\n", "line 1: unknown command frobnicate"},
      {"\nadd 11 5\n", "line 2: usage: add TYPE X Y"},
      {"add x 5 5\n", "line 1: bad type x"},
      {"add 190 5 5\n", "line 1: type 190 may not be added to the shown module"},
      {"add 30000 5 5\n", "line 1: no component of type 30000"},
      {"select 99\n", "line 1: no component at 99"},
      {"select 1//2\n", "line 1: bad path 1//2"},
      {"select 7\nmakemodule\nselect 18/0\n", "line 3: no component of the shown module at 18/0"},
      {"show 7\n", "line 1: no module at 7"},
      {"link 7 0 8 0\n", "line 1: pin 0 of 7 is no output"},
      {"link 6 11 7 9\n", "line 1: input 9 of 7 does not exist"},
      {"link 0 0 7 1\n", "line 1: those connectors cannot be linked"},
      {"add 11 5 5\nunlink 19 0\n", "line 2: input 0 of 19 has no link"},
      {"move 1 1\n", "line 1: nothing is selected"},
      {"addpin 7 0\n", "line 1: 7 has a fixed set of connectors"},
      {"add 1110 5 30\ndelpin 19 2\n", "line 2: pin 2 of 19 does not exist"},
      {"select 7\nmakemodule\nselect 7\nmakemodule\nsync 17 18\n", "line 5: 17 and 18 differ"},
      {"select 7\nmakemodule\nsync 18 18\n", "line 3: a module cannot be synchronised with itself"},
  };
  const std::string out = dir + "/kept.so";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    twtest::WriteFileBytes(out, old);
    std::string output;
    EXPECT_EQ(Edit(plugin, out, row.script, &output), 1);
    EXPECT_NE(output.find(std::string("twschem: ") + row.message), std::string::npos) << output;
    EXPECT_EQ(twtest::ReadFileBytes(out), old);
  }
  // An input that does not load, a script that cannot be read, and a wrong command line.
  std::string output;
  EXPECT_EQ(Edit(dir + "/script.txt", out, "add 11 5 5\n", &output), 1);
  EXPECT_NE(output.find("does not load"), std::string::npos) << output;
  EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "edit", plugin, out, dir + "/missing.txt"}, &output, true), 1);
  EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
  EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "edit", plugin, out}, &output, true), 2);
  EXPECT_EQ(twtest::ReadFileBytes(out), old);
  // Nothing was left beside OUT.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().rfind(".twschem-edit-", 0), std::string::npos) << entry.path();
}

// Modules nested `levels` deep in a new module (itself the first level): by `add` inside the
// deepest shown module, or by making a module of the only component again and again. Each row
// either gives a file that dump reads with every level in it, or is refused at the line that would
// pass the bound, with OUT as it was.
std::string NestByAdd(int levels) {
  std::string script = "add 1 0 0\n", path = "0";
  for (int k = 1; k + 1 < levels; ++k, path += "/0") script += "show " + path + "\nadd 1 0 0\n";
  return script;
}

std::string NestByMakeModule(int levels) {
  std::string script = "add 11 0 0\n";
  for (int k = 1; k < levels; ++k) script += "select 0\nmakemodule\n";
  return script;
}

int CountModules(const std::string& dump) {
  int count = 0;
  for (size_t at = dump.find(" CInstCustom "); at != std::string::npos; at = dump.find(" CInstCustom ", at + 1)) ++count;
  return count;
}

TEST_F(TwschemEdit, ModulesNestToTheReadersBoundAndAnEditPastItIsRefused) {
  struct Row {
    const char* how;
    std::string (*script)(int);
    int levels;
    int refusedLine;  // 0: made and read back
  } rows[] = {
      {"add", NestByAdd, 255, 0},        {"add", NestByAdd, 256, 0},
      {"add", NestByAdd, 258, 511},      {"makemodule", NestByMakeModule, 255, 0},
      {"makemodule", NestByMakeModule, 256, 0}, {"makemodule", NestByMakeModule, 258, 513},
  };
  const std::string out = dir + "/nested.twm";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.how) + " " + std::to_string(row.levels));
    twtest::WriteFileBytes(out, old);
    std::string output;
    const int status = Edit("--empty", out, row.script(row.levels), &output);
    if (row.refusedLine == 0) {
      ASSERT_EQ(status, 0) << output;
      std::string dump;
      ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "dump", out}, &dump, true), 0) << dump.substr(0, 300);
      EXPECT_EQ(CountModules(dump), row.levels);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(output.find("twschem: line " + std::to_string(row.refusedLine) + ": modules nest at most 256 deep"),
                std::string::npos)
          << output;
      EXPECT_EQ(twtest::ReadFileBytes(out), old);
    }
  }
}

// Where b, one level deeper than a, differs from it: the offset and the bytes inserted there.
std::pair<size_t, std::vector<uint8_t>> Insertion(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t head = 0;
  while (head < a.size() && a[head] == b[head]) ++head;
  const auto at = b.begin() + static_cast<std::ptrdiff_t>(head);
  return {head, std::vector<uint8_t>(at, at + static_cast<std::ptrdiff_t>(b.size() - a.size()))};
}

// A file nested past the bound, made as each level is (the bytes of one more level go in one
// level further on), is refused for its depth, not as a damaged file.
TEST_F(TwschemEdit, AFileNestedPastTheBoundIsRefusedForItsDepth) {
  std::vector<uint8_t> files[3];
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir + "/n" + std::to_string(254 + i) + ".twm";
    ASSERT_EQ(Edit("--empty", path, NestByAdd(254 + i)), 0);
    files[i] = twtest::ReadFileBytes(path);
  }
  const auto [before, level] = Insertion(files[0], files[1]);
  const auto [last, again] = Insertion(files[1], files[2]);
  ASSERT_EQ(level, again);
  std::vector<uint8_t> deeper = files[2];
  deeper.insert(deeper.begin() + static_cast<std::ptrdiff_t>(2 * last - before), level.begin(), level.end());
  const std::string path = dir + "/n257.twm";
  twtest::WriteFileBytes(path, deeper);
  std::string output;
  EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "dump", path}, &output, true), 1);
  EXPECT_NE(output.find("does not load: modules nest at most 256 deep"), std::string::npos) << output;
}

}  // namespace
