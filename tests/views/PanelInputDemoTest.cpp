// Panel input end to end: twmkplugin exports the views demo, twhost opens its editor under a
// private X server and drags 10 grid units to the right inside the demo's mouse area with real X
// input; an independent PNG reader sees the bar horizontal before and vertical after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(PanelInputDemo, DraggingTenGridUnitsRightTurnsTheBarUpright) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  const std::string dir = twtest::MakeTempSubdir("panel-input-demo");
  std::string out;
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, dir + "/views.so", "--demo", "views"}, &out, true), 0) << out;
  // Zoom 8: grid (4, 32) is pixel (32, 256); ten grid units right is 80 pixels.
  std::ofstream(dir + "/script.twh") << "open " << dir << "/views.so\n"
                                     << "editor open\n"
                                     << "editor snapshot " << dir << "/before.png\n"
                                     << "editor mouse down 32 256\n"
                                     << "editor mouse move 72 256\n"
                                     << "editor mouse move 112 256\n"
                                     << "editor mouse up 112 256\n"
                                     << "editor snapshot " << dir << "/after.png\n"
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

  // The bar is 8 x 2 grid units about (12, 30): pixels 64..127 across, 232..247 down, or turned
  // upright, 88..103 across and 208..271 down.
  const std::string black = "FF000000", background = "FFE0E0E0";
  const std::vector<std::string> points = {"68,240", "124,240", "96,240", "96,212", "96,268"};
  std::map<std::string, std::string> before = twtest::ReadPngPixels(dir + "/before.png", points);
  EXPECT_EQ(before["68,240"], black);
  EXPECT_EQ(before["124,240"], black);
  EXPECT_EQ(before["96,212"], background);
  EXPECT_EQ(before["96,268"], background);
  std::map<std::string, std::string> after = twtest::ReadPngPixels(dir + "/after.png", points);
  EXPECT_EQ(after["68,240"], background);
  EXPECT_EQ(after["124,240"], background);
  EXPECT_EQ(after["96,240"], black);
  EXPECT_EQ(after["96,212"], black);
  EXPECT_EQ(after["96,268"], black);
}

}  // namespace
