// The Ruby demo's front panel end to end: twmkplugin exports it, twhost opens its editor under a
// private X server and clicks with real X input; an independent PNG reader checks that a click
// paints the square magenta where it landed and that a second click moves it.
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

// Whether two "AARRGGBB" colours differ by at most 2 in every channel.
bool Near(const std::string& a, const std::string& b) {
  if (a.size() != 8 || b.size() != 8) return false;
  for (int i = 0; i < 8; i += 2)
    if (std::abs(std::stoi(a.substr(i, 2), nullptr, 16) - std::stoi(b.substr(i, 2), nullptr, 16)) > 2) return false;
  return true;
}

// Spot's script draws fills, an ellipse, a half-transparent fill, a line and text under the square
// that its outputs place; clicks move the square.
TEST(RubyPanelDemo, AClickPaintsTheSquareAndASecondClickMovesIt) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  const std::string dir = twtest::MakeTempSubdir("ruby-panel-demo");
  std::string out;
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, dir + "/ruby.so", "--demo", "ruby"}, &out, true), 0) << out;
  // Zoom 8: grid (12.5, 7.5) is pixel (100, 60); grid (2.5, 12.5) is pixel (20, 100); grid
  // (4.5, 3.5), inside the script's green fill, is pixel (36, 28).
  std::ofstream(dir + "/script.twh") << "open " << dir << "/ruby.so\n"
                                     << "editor open\n"
                                     << "editor snapshot " << dir << "/before.png\n"
                                     << "editor mouse down 100 60\n"
                                     << "editor mouse up 100 60\n"
                                     << "editor snapshot " << dir << "/first.png\n"
                                     << "editor mouse down 20 100\n"
                                     << "editor mouse up 20 100\n"
                                     << "editor snapshot " << dir << "/second.png\n"
                                     << "editor mouse down 36 28\n"
                                     << "editor mouse up 36 28\n"
                                     << "editor snapshot " << dir << "/third.png\n"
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

  const std::string white = "FFFFFFFF", magenta = "FFFF00FF";
  const std::vector<std::string> points = {"100,60", "20,100"};
  std::map<std::string, std::string> before = twtest::ReadPngPixels(dir + "/before.png", points);
  EXPECT_EQ(before["100,60"], white);
  EXPECT_EQ(before["20,100"], white);
  std::map<std::string, std::string> first = twtest::ReadPngPixels(dir + "/first.png", points);
  EXPECT_EQ(first["100,60"], magenta);
  EXPECT_EQ(first["20,100"], white);
  std::map<std::string, std::string> second = twtest::ReadPngPixels(dir + "/second.png", points);
  EXPECT_EQ(second["100,60"], white);
  EXPECT_EQ(second["20,100"], magenta);

  // The script's drawing: green at grid (4, 3), blue at (11, 3), half red over white at (19, 3),
  // the black line at (19, 9); the square lands on top of the green fill, which stays at (2, 2).
  std::map<std::string, std::string> drawn =
      twtest::ReadPngPixels(dir + "/before.png", {"32,24", "88,24", "152,24", "152,72"});
  EXPECT_EQ(drawn["32,24"], "FF00A000");
  EXPECT_EQ(drawn["88,24"], "FF0000FF");
  EXPECT_TRUE(Near(drawn["152,24"], "FFFF7F7F")) << drawn["152,24"];
  EXPECT_EQ(drawn["152,72"], "FF000000");
  std::map<std::string, std::string> third = twtest::ReadPngPixels(dir + "/third.png", {"36,28", "16,16"});
  EXPECT_EQ(third["36,28"], magenta);
  EXPECT_EQ(third["16,16"], "FF00A000");
}

}  // namespace
