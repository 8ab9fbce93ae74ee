// The views demo end to end: twmkplugin exports it, twhost opens its editor under a private X
// server and snapshots the window, and an independent PNG reader finds the panel filled with the
// demo's background colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ViewsDemo, EditorShowsThePanelInItsBackgroundColour) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  const std::string dir = twtest::MakeTempSubdir("views-demo");
  std::string out;
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, dir + "/views.so", "--demo", "views"}, &out, true), 0) << out;
  std::ofstream(dir + "/script.twh") << "open " << dir << "/views.so\n"
                                     << "editor open\n"
                                     << "editor snapshot " << dir << "/views.png\n"
                                     << "editor close\n"
                                     << "close\n";
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved ? saved : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  const int status = twtest::RunCommand({TW_TWHOST, dir + "/script.twh"}, &out, true);
  if (saved)
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_EQ(status, 0) << out;

  // Every 8th pixel in both directions and the last row and column.
  std::vector<std::string> argv = {"/usr/bin/python3", twtest::FixturePath("images/png_pixels.py"), dir + "/views.png"};
  for (int y = 0; y < 288; y += 8)
    for (int x = 0; x < 384; x += 8) argv.push_back(std::to_string(x) + "," + std::to_string(y));
  argv.push_back("383,287");
  ASSERT_EQ(twtest::RunCommand(argv, &out), 0) << out;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "384x288");
  int pixels = 0;
  while (std::getline(lines, line)) {
    ++pixels;
    EXPECT_EQ(line.substr(line.find(':') + 1), "FFE0E0E0") << line;
  }
  EXPECT_EQ(pixels, 48 * 36 + 1);
}

}  // namespace
