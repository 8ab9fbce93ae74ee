// The views demo end to end: twmkplugin exports it, twhost opens its editor under a private X
// server and snapshots the window, and an independent PNG reader finds the panel filled with the
// demo's background colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DrawingTestSupport.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

// The picture items, each in a panel of 64 x 32 pixels: the pooled 32 x 16 picture (magenta,
// cyan) at (208, 128) and the 40 x 20 SVG drawing (yellow, blue) at (288, 128), both at their
// natural size over the background. Empty on the drawing's anti-aliased top and left edge; null
// outside both panels.
const char* PictureDemoColour(int x, int y) {
  if (y < 128 || y >= 160) return nullptr;
  if (x >= 208 && x < 272) {
    if (y >= 144 || x >= 240) return "FFE0E0E0";
    return x < 224 ? "FFFF00FF" : "FF00FFFF";
  }
  if (x >= 288 && x < 352) {
    if (y >= 148 || x >= 328) return "FFE0E0E0";
    if (x == 288 || y == 128) return "";
    return x < 308 ? "FFFFFF00" : "FF0000FF";
  }
  return nullptr;
}

// The drawing-value items at zoom 8: a fill of 0xFF804020 in (208, 176, 64, 32), an outline one
// grid unit wide of 0xFF008000 on the edges of (288, 176, 64, 32), a filled ellipse of 0xFF0000FF
// in (16, 16, 80, 48) and a black-to-white gradient in (16, 80, 176, 32) (probed on its own).
// Empty where a sample sits on an anti-aliased edge; null outside the items.
const char* ColourDemoColour(int x, int y) {
  if (x >= 208 && x < 272 && y >= 176 && y < 208) return (x == 208 || y == 176) ? "" : "FF804020";
  if (x >= 280 && x <= 360 && y >= 168 && y <= 216) {
    const bool onVertical = (x == 288 || x == 352) && y >= 176 && y <= 208;
    const bool onHorizontal = (y == 176 || y == 208) && x >= 288 && x <= 352;
    if (onVertical || onHorizontal) return "FF008000";
    if (x > 292 && x < 348 && y > 180 && y < 204) return "FFE0E0E0";
    return "";
  }
  if (x >= 8 && x < 104 && y >= 8 && y < 72) {
    const double dx = (x + 0.5 - 56.0) / 40.0, dy = (y + 0.5 - 40.0) / 24.0;
    const double d = dx * dx + dy * dy;
    return d < 0.8 ? "FF0000FF" : d > 1.25 ? "FFE0E0E0" : "";
  }
  if (x >= 15 && x < 193 && y >= 79 && y < 113) return "";
  return nullptr;
}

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
    // The input demo's black bar covers pixels 64..127 across and 232..247 down.
    const int x = std::stoi(line), y = std::stoi(line.substr(line.find(',') + 1));
    const bool bar = x >= 64 && x < 128 && y >= 232 && y < 248;
    if (const char* colour = ColourDemoColour(x, y)) {
      if (*colour) {
        EXPECT_EQ(line.substr(line.find(':') + 1), colour) << line;
      }
      continue;
    }
    if (const char* picture = PictureDemoColour(x, y)) {
      if (*picture) {
        EXPECT_EQ(line.substr(line.find(':') + 1), picture) << line;
      }
      continue;
    }
    EXPECT_EQ(line.substr(line.find(':') + 1), bar ? "FF000000" : "FFE0E0E0") << line;
  }
  EXPECT_EQ(pixels, 48 * 36 + 1);

  // The gradient runs from black on the left through grey to white on the right.
  std::vector<std::string> gradient = {"/usr/bin/python3", twtest::FixturePath("images/png_pixels.py"),
                                       dir + "/views.png", "20,96", "104,96", "188,96"};
  ASSERT_EQ(twtest::RunCommand(gradient, &out), 0) << out;
  std::istringstream probes(out);
  std::getline(probes, line);
  const int expectedGrey[3] = {7, 128, 248};
  for (int k = 0; k < 3 && std::getline(probes, line); ++k) {
    const uint32_t argb = static_cast<uint32_t>(std::stoul(line.substr(line.find(':') + 1), nullptr, 16));
    const uint32_t grey = static_cast<uint32_t>(expectedGrey[k]);
    EXPECT_TRUE(twtest::ColorNear(argb, 0xFF000000u | grey << 16 | grey << 8 | grey, 14)) << line;
  }
}

}  // namespace
