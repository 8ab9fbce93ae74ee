// twschem render --view on the exported demo plug-in, checked by an independent PNG reader: the
// grid's periods at two zooms, scrolling by a whole period and by a few pixels, how far below a
// selected component its overlays reach, and the paths that must leave no picture behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

// Runs the command-line tools as child processes and judges them by exit status, printed text and
// the pictures they write. One demo plug-in is built before the first test, and its path and
// folder are static and shared, so each picture needs a name that no other test uses. A test
// renders first and asserts status 0, then passes the file names to a Python script, which can
// only read what the render has written. Tests of refused options look for a missing file instead.
class TwschemView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = twtest::MakeTempSubdir("TwschemView");
    plugin = dir + "/Demo.so";
    ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin}), 0);
  }
  // Renders the demo's view with the options into dir/name and answers the exit status.
  static int View(const std::string& name, std::vector<std::string> options, std::string* out = nullptr) {
    std::vector<std::string> args = {TW_TWSCHEM, "render", plugin, dir + "/" + name, "--view"};
    args.insert(args.end(), options.begin(), options.end());
    return twtest::RunCommand(args, out, true);
  }
  // A failed check is recorded here with EXPECT, since a function returning int cannot use ASSERT;
  // callers may therefore ignore the result.
  static int Check(std::vector<std::string> args) {
    args.insert(args.begin(), {"python3", twtest::SourceDir() + "/tests/tools/twschem/view_check.py"});
    // Names ending in .png become paths in the shared folder, while modes and numbers pass
    // unchanged. The length is tested first because for "8" the subtraction would wrap around and
    // substr would throw.
    for (std::string& a : args)
      if (a.size() > 4 && a.substr(a.size() - 4) == ".png") a = dir + "/" + a;
    std::string out;
    const int rc = twtest::RunCommand(args, &out, true);
    EXPECT_EQ(rc, 0) << out;
    return rc;
  }
  static std::string dir, plugin;
};
std::string TwschemView::dir, TwschemView::plugin;

TEST_F(TwschemView, GridLinesEveryCellAndDarkerEveryFifthInEmptySpace) {
  // The major period is five cells of zoom pixels, and both scrolls are whole multiples of it:
  // 1600 is 40 times 40 and 2600 is 40 times 65.
  struct Case {
    const char* zoom;
    const char* scroll;
    const char* minor;
    const char* major;
  } cases[] = {{"8", "1600,1600", "8", "40"}, {"13", "2600,2600", "13", "65"}};
  for (const Case& c : cases) {
    const std::string png = std::string("grid-") + c.zoom + ".png";
    ASSERT_EQ(View(png, {"--zoom", c.zoom, "--scroll", c.scroll, "--size", "240x180"}), 0);
    Check({"grid", png, c.minor, c.major});
  }
}

TEST_F(TwschemView, ScrollingByAPeriodKeepsThePictureAndByAFewPixelsShiftsIt) {
  ASSERT_EQ(View("base.png", {"--zoom", "8", "--scroll", "1600,1600", "--size", "200x160"}), 0);
  // 1640 lies one major period of 40 pixels past 1600 and 1680 lies two, so each axis moves by a
  // different whole number of periods.
  ASSERT_EQ(View("period.png", {"--zoom", "8", "--scroll", "1640,1680", "--size", "200x160"}), 0);
  // Both offsets are smaller than an 8-pixel cell, and they differ so that exchanged axes would
  // not fit the expected 4 and 3.
  ASSERT_EQ(View("shifted.png", {"--zoom", "8", "--scroll", "1604,1603", "--size", "200x160"}), 0);
  Check({"same", "base.png", "period.png"});
  Check({"shift", "base.png", "shifted.png", "4", "3"});
}

TEST_F(TwschemView, ASelectionChangesThePictureDownToTheActionBar) {
  // The latency component (child 17) has no links; its frame's bottom in pixels at zoom 8.
  std::string listing;
  ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "dump", plugin, "--geometry"}, &listing), 0);
  std::istringstream lines(listing);
  std::string line;
  // The height stays 0 when the listing has no matching line, which the assertion after the loop
  // turns into a failure.
  int x = 0, y = 0, w = 0, h = 0;
  while (std::getline(lines, line)) {
    if (line.find("[17] 453 ") != std::string::npos) {
      ASSERT_EQ(std::sscanf(line.c_str() + line.find(" rect "), " rect %d,%d,%d,%d", &x, &y, &w, &h), 4) << line;
    }
  }
  ASSERT_GT(h, 0) << listing;
  // The listing counts in grid cells, so zoom 8 turns them into pixels. With y 10 and h 4 the
  // bottom is 112, and the rows passed to the check are 129 and 131.
  const int bottom = (y + h) * 8;
  // Both pictures share zoom, scroll and size, so the selection is the only option that differs
  // between them.
  ASSERT_EQ(View("plain.png", {"--zoom", "8", "--scroll", "0,0", "--size", "400x500"}), 0);
  ASSERT_EQ(View("selected.png", {"--zoom", "8", "--scroll", "0,0", "--size", "400x500", "--select", "17"}), 0);
  // The bar is 2 cells + 2 pixels high; its outline (a quarter cell wide) reaches one pixel further.
  Check({"below", "plain.png", "selected.png", std::to_string(bottom + 2 * 8 + 2 - 1),
         std::to_string(bottom + 2 * 8 + 2 + 1)});
}

TEST_F(TwschemView, BadPathsAndOptionsWriteNothing) {
  // Status 1 goes with well-formed paths that lead to no suitable component, status 2 with options
  // that cannot be parsed. View appends the options last, so the lone --select ends the command
  // line without a value.
  struct Case {
    std::vector<std::string> options;
    int status;
    const char* message;
  } cases[] = {
      {{"--module", "99"}, 1, "no module at 99"},
      {{"--module", "6"}, 1, "no module at 6"},  // the preset manager is not a module
      {{"--select", "3,99"}, 1, "no component of the shown module at 99"},
      {{"--select", "6/0"}, 1, "no component of the shown module at 6/0"},
      {{"--zoom", "0"}, 2, "usage"},
      {{"--size", "0x10"}, 2, "usage"},
      {{"--size", "10x"}, 2, "usage"},
      {{"--scroll", "a,1"}, 2, "usage"},
      {{"--module", "1//2"}, 2, "usage"},
      {{"--select"}, 2, "usage"},
      {{"--colour", "red"}, 2, "usage"},
  };
  int k = 0;
  for (const Case& c : cases) {
    // A separate name for each case keeps a file left by one case from failing the next.
    const std::string name = "bad-" + std::to_string(k++) + ".png";
    std::string out;
    EXPECT_EQ(View(name, c.options, &out), c.status) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name;
  }
}

TEST_F(TwschemView, AModuleInsideIsShownWithItsOwnChildrenSelectable) {
  // The views demo holds modules; child 21 is one of them, child 22 another.
  const std::string views = dir + "/Views.so";
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, views, "--demo", "views"}), 0);
  auto render = [&](const std::string& name, std::vector<std::string> options, std::string* out = nullptr) {
    std::vector<std::string> args = {TW_TWSCHEM, "render", views, dir + "/" + name, "--view", "--size", "300x200"};
    args.insert(args.end(), options.begin(), options.end());
    return twtest::RunCommand(args, out, true);
  };
  ASSERT_EQ(render("views-root.png", {}), 0);
  ASSERT_EQ(render("views-inside.png", {"--module", "21"}), 0);
  // The selection path starts at the root even though module 21 is shown, hence 21/0 and not 0.
  ASSERT_EQ(render("views-inside-selected.png", {"--module", "21", "--select", "21/0"}), 0);
  Check({"differ", "views-root.png", "views-inside.png"});
  Check({"differ", "views-inside.png", "views-inside-selected.png"});
  std::string out;
  // Child 22 exists in the root but not inside module 21, so a valid path is still refused when it
  // leads outside the shown module.
  EXPECT_EQ(render("views-outside.png", {"--module", "21", "--select", "22"}, &out), 1) << out;
  EXPECT_NE(out.find("no component of the shown module at 22"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/views-outside.png"));
}

}  // namespace

namespace {

TEST_F(TwschemView, ModuleFilesAndRecordsShowAsThePluginShowsTheirModule) {
  // The demo's root written as a module file, and placed into a new module record.
  const std::string module = dir + "/Demo.dav", record = dir + "/Holder.rec", script = dir + "/place.txt";
  ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "module", plugin, module}), 0);
  const std::string line = "place " + module + " 4 4\n";
  twtest::WriteFileBytes(script, std::vector<uint8_t>(line.begin(), line.end()));
  ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "edit", "--empty", record, script}), 0);
  // Pictures from three kinds of input are compared for equality, so the view is fixed here
  // instead of being left to defaults.
  const std::vector<std::string> pinned = {"--view", "--zoom", "8", "--scroll", "0,0", "--size", "400x300"};
  auto render = [&](const std::string& in, const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {TW_TWSCHEM, "render", in, dir + "/" + name};
    args.insert(args.end(), pinned.begin(), pinned.end());
    args.insert(args.end(), more.begin(), more.end());
    std::string out;
    const int rc = twtest::RunCommand(args, &out, true);
    EXPECT_EQ(rc, 0) << in << ": " << out;
    return rc;
  };
  ASSERT_EQ(render(plugin, "as-plugin.png"), 0);
  ASSERT_EQ(render(module, "as-module-file.png"), 0);
  // The record holds the placed module as its child 0, one level deeper than in the other two
  // inputs.
  ASSERT_EQ(render(record, "as-record.png", {"--module", "0"}), 0);
  Check({"same", "as-plugin.png", "as-module-file.png"});
  Check({"same", "as-plugin.png", "as-record.png"});
}

}  // namespace
