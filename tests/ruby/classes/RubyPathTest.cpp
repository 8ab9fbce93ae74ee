// The script class GraphicsPath in the embedded interpreter: the add methods and what they add,
// bounds and data in grid units, connecting added paths, widening and the hit tests at their grid
// steps, the argument errors, and hostile numbers that must neither hang nor crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyView.h"
#include "tests/ruby/RubyTestKit.h"

namespace rubypathtest {

using rubytest::EvalInspect;

using rubytest::Case;
using rubytest::ExpectCases;

class RubyPath : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The interpreter must run before the views are made. They are stored in globals, which keeps
    // them alive for the later tests.
    rubytest::StartRuby();
    // Views without graphics at grid steps 8 and 16, as a draw call leaves them.
    ASSERT_TRUE(rubytest::RunOnRuby([] {
      RubyViewData data;
      data.gridStep = 8.0f;
      rb_gv_set("$v8", RubyViewFromData(data));
      data.gridStep = 16.0f;
      rb_gv_set("$v16", RubyViewFromData(data));
    }));
  }
};

// A rectangle is x, y, width, height, so [1, 2, 3, 4] has its far corner at (1 + 3, 2 + 4) = (4,
// 6). Angles run clockwise on a y axis that points down: the arc from 0 to 90 goes from (4, 2) to
// (2, 4), and the pie covers the lower right quarter. A closed curve through 3 points has 3
// segments of 3 points each plus the start, 10 in all. Malformed shapes add nothing and raise
// nothing.
TEST_F(RubyPath, AddMethodsBoundsAndData) {
  ExpectCases({
      {"GraphicsPath.new.getBounds", "[0.0, 0.0, 0.0, 0.0]"},
      {"GraphicsPath.new.getPathData", "[]"},
      {"p = GraphicsPath.new; p.addRectangle([1, 2, 3, 4]); p.getBounds", "[1.0, 2.0, 3.0, 4.0]"},
      {"p = GraphicsPath.new; p.addRectangle([1, 2, 3, 4]); p.getPathData",
       "[[1.0, 2.0], [4.0, 2.0], [4.0, 6.0], [1.0, 6.0]]"},
      {"p = GraphicsPath.new; p.addRectangle([1, 2, 3]); p.addRectangle(nil); p.getPathData", "[]"},
      {"p = GraphicsPath.new; p.addLine([0, 0], [2.5, 1]); p.getPathData", "[[0.0, 0.0], [2.5, 1.0]]"},
      {"p = GraphicsPath.new; p.addLine([0, 0], 5); p.getPathData", "[]"},
      {"p = GraphicsPath.new; p.addEllipse([0, 0, 4, 2]); p.getBounds", "[0.0, 0.0, 4.0, 2.0]"},
      {"p = GraphicsPath.new; p.addArc([0, 0, 4, 4], 0, 90); p.getPathData.values_at(0, -1).map { |x, y| [x.round(3), y.round(3)] }",
       "[[4.0, 2.0], [2.0, 4.0]]"},
      {"p = GraphicsPath.new; p.addPie([0, 0, 4, 4], 0, 90); [p.isVisible([2.5, 2.5]), p.isVisible([1, 1])]", "[true, false]"},
      // Point lists: elements that are not points are skipped; the first must be an Array.
      {"p = GraphicsPath.new; p.addLines([[0, 0], 'x', [1, 1]]); p.getPathData", "[[0.0, 0.0], [1.0, 1.0]]"},
      {"p = GraphicsPath.new; p.addLines(['x', [1, 1], [2, 2]]); p.getPathData", "[[1.0, 1.0], [2.0, 2.0]]"},
      {"p = GraphicsPath.new; p.addLines; p.addLines(5); p.addLines([]); p.addLines(['x']); p.getPathData", "[]"},
      {"p = GraphicsPath.new; p.addPolygon([[0, 0], [4, 0], [4, 4]], :ignored); [p.getPathData.first(3), p.isVisible([3, 1]), p.isVisible([1, 3])]",
       "[[[0.0, 0.0], [4.0, 0.0], [4.0, 4.0]], true, false]"},
      {"p = GraphicsPath.new; p.addBeziers([[0, 0], [1, 1], [2, 1], [3, 0]]); p.getPathData.size", "4"},
      {"p = GraphicsPath.new; p.addClosedCurve([[0, 0], [4, 0], [2, 3]]); [p.getPathData.size, p.isVisible([2, 1])]", "[10, true]"},
      {"p = GraphicsPath.new; p.addClosedCurve([[0, 0], [4, 0], [2, 3]], 0); p.isVisible([0.5, 1.4])", "false"},
  });
}

// One argument is the points, two add the tension, and four are points, first point, segment count
// and tension. A curve of n segments stores 3n + 1 points: four points give 3 segments and 10, a
// range of two segments 7, one segment 4. A range must stay within the points: starting at 2, five
// segments would run past index 3.
TEST_F(RubyPath, CurveArgumentCounts) {
  const std::string pts = "pts = [[0, 0], [1, 1], [2, 0], [3, 1]]; p = GraphicsPath.new; ";
  struct { const char* call; const char* inspect; } cases[] = {
      {"p.addCurve(pts)", "10"},
      {"p.addCurve(pts, 0.5, 2)", "0"},           // three arguments: nothing
      {"p.addCurve(pts[0, 3], 0, 2, 0.5)", "7"},  // two segments
      {"p.addCurve(pts, 1, 1, 0.5); p.getPathData.size", "4"},
      {"p.addCurve(pts, -1, 2, 0.5)", "0"},       // a range outside the points adds nothing
      {"p.addCurve(pts, 2, 5, 0.5)", "0"},
      {"p.addCurve(pts, 'x', 'y', 0.5)", "0"},    // 0 segments
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EvalInspect(pts + c.call + "; p.getPathData.size"), c.inspect) << c.call;
  }
  // Tension 0 draws straight lines between the points, the default one bends away from them.
  ExpectCases({
      {"p = GraphicsPath.new; p.addCurve([[0, 0], [4, 4], [8, 0]], 0); p.flatten(0.01); p.getPathData.all? { |x, y| (y - (x <= 4 ? x : 8 - x)).abs < 0.01 }",
       "true"},
      {"p = GraphicsPath.new; p.addCurve([[0, 0], [4, 4], [8, 0]]); p.flatten(0.01); p.getPathData.all? { |x, y| (y - (x <= 4 ? x : 8 - x)).abs < 0.01 }",
       "false"},
      {"p = GraphicsPath.new; p.addCurve([[0, 0], [1, 1], [2, 0]], 0, 1, 0.5); p.getPathData.last", "[1.0, 1.0]"},
  });
}

// The flag must be the value true; 1 is truthy in Ruby but still leaves the figures apart. Joined,
// the lines run (0, 0), (4, 0), (4, 4), (0, 4), and the hit test fills that open figure as a
// square. The point count is 4 either way, so isVisible is what shows the difference.
TEST_F(RubyPath, AddPathConnectsOnlyForTrue) {
  const std::string two = "a = GraphicsPath.new; a.addLine([0, 0], [4, 0]); b = GraphicsPath.new; b.addLine([4, 4], [0, 4]); ";
  // Joined, the two open lines make one figure that encloses (2, 2); apart, neither does.
  EXPECT_EQ(EvalInspect(two + "a.addPath(b, 1); [a.getPathData.size, a.isVisible([2, 2])]"), "[4, false]");
  EXPECT_EQ(EvalInspect(two + "a.addPath(b, true); [a.getPathData.size, a.isVisible([2, 2])]"), "[4, true]");
  EXPECT_EQ(EvalInspect(two + "a.addPath(5, true); a.addPath(nil, true); a.getPathData.size"), "2");
  // Adding a path to itself must take the points it had at the start: 2 become 4, and the copying
  // must not chase its own growth.
  EXPECT_EQ(EvalInspect(two + "a.addPath(a, false); a.getPathData"), "[[0.0, 0.0], [4.0, 0.0], [0.0, 0.0], [4.0, 0.0]]");
  // A copy owns its figures.
  EXPECT_EQ(EvalInspect(two + "c = a.dup; a.addPath(b, false); [c.getPathData.size, a.getPathData.size]"), "[2, 4]");
}

// The open figure has edges along the top and the right. Closing it adds the edge from (4, 4) back
// to (0, 0), which passes through (2, 2), so the outline test there turns true. The flattening
// check uses a circle of radius 2 around (2, 2) and measures how far each point lies from that
// radius.
TEST_F(RubyPath, CloseFigureAndFlatten) {
  const std::string pen = "pen = Pen.new(Color.new(0), 0.25); ";
  EXPECT_EQ(EvalInspect(pen + "p = GraphicsPath.new; p.addLines([[0, 0], [4, 0], [4, 4]]); p.isOutlineVisible([2, 2], pen)"),
            "false");
  EXPECT_EQ(EvalInspect(pen + "p = GraphicsPath.new; p.addLines([[0, 0], [4, 0], [4, 4]]); p.closeFigure; p.isOutlineVisible([2, 2], pen)"),
            "true");
  // Flattening leaves points on the curve, more of them for a smaller flatness.
  EXPECT_EQ(EvalInspect("def flat(f); p = GraphicsPath.new; p.addEllipse([0, 0, 4, 4]); p.flatten(f); p.getPathData; end; "
                        "coarse = flat(0.25); fine = flat(0.01); "
                        "[coarse.size < fine.size, fine.all? { |x, y| (Math.hypot(x - 2, y - 2) - 2).abs < 0.02 }]"),
            "[true, true]");
}

// The line at y = 5 becomes a band from 4.5 to 5.5, and its ends stay at 0 and 10 because the pen
// has flat caps. The second widening runs along that closed outline and adds half a unit on each
// side: x from -0.5 to 10.5, y from 4 to 6. Passing a view with another grid step does not change
// the result.
TEST_F(RubyPath, WidenAtTheDefaultGridStep) {
  // The rows below join this text with a call and pass c_str() of the temporary, which is valid
  // only until the ExpectCases statement ends.
  const std::string line = "pen = Pen.new(Color.new(0), 1); p = GraphicsPath.new; p.addLine([0, 5], [10, 5]); ";
  ExpectCases({
      // A pen 1 wide gives an outline 1 grid unit wide; a second widen widens the outline.
      {(line + "p.widen(pen); p.getBounds.map { |v| v.round(2) }").c_str(), "[0.0, 4.5, 10.0, 1.0]"},
      {(line + "p.widen(pen); p.widen(pen); p.getBounds.map { |v| v.round(2) }").c_str(), "[-0.5, 4.0, 11.0, 2.0]"},
      {(line + "p.widen(pen, $v16); p.getBounds.map { |v| v.round(2) }").c_str(), "[0.0, 4.5, 10.0, 1.0]"},
      // Anything but a pen leaves the path as it was.
      {(line + "p.widen(Color.new(0)); p.widen(Brush.new(Color.new(0))); p.widen; p.getPathData").c_str(),
       "[[0.0, 5.0], [10.0, 5.0]]"},
  });
}

// The pen is 0.5 wide, so along the edge x = 4 it covers 3.75 to 4.25: 4.1 is a hit, 4.6 a miss,
// and (2, 2) is far from every edge. A wrong or missing point or pen gives false and does not
// raise.
TEST_F(RubyPath, HitTests) {
  const std::string unit = "p = GraphicsPath.new; p.addRectangle([0, 0, 1, 1]); ";
  const std::string square = "pen = Pen.new(Color.new(0), 0.5); p = GraphicsPath.new; p.addRectangle([0, 0, 4, 4]); ";
  ExpectCases({
      {(unit + "[p.isVisible([0.5, 0.5]), p.isVisible([0.5, 0.5], $v8), p.isVisible([0.5, 0.5], $v16)]").c_str(),
       "[true, true, true]"},
      {(unit + "[p.isVisible([1.5, 0.5], $v16), p.isVisible(5), p.isVisible]").c_str(), "[false, false, false]"},
      // The pen's width is in grid units at either grid step.
      {(square + "[p.isOutlineVisible([4.1, 2], pen), p.isOutlineVisible([4.1, 2], pen, $v16)]").c_str(), "[true, true]"},
      {(square + "[p.isOutlineVisible([4.6, 2], pen), p.isOutlineVisible([4.6, 2], pen, $v16), p.isOutlineVisible([2, 2], pen)]").c_str(),
       "[false, false, false]"},
      {(square + "[p.isOutlineVisible([4, 2], Brush.new(Color.new(0))), p.isOutlineVisible('x', pen), p.isOutlineVisible([4, 2])]").c_str(),
       "[false, false, false]"},
  });
}

// The same kind of hit test, this time with a view that carries a real Graphics. The 0.25 pen on
// the edge x = 1 reaches 1.125, so 1.05 is on the outline.
TEST_F(RubyPath, HitTestsWithTheGraphicsOfALiveView) {
  Gdiplus::Bitmap target(32, 32, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics graphics(&target);
  rubytest::RunOnRuby([&] {
    RubyViewData data;
    data.graphics = &graphics;
    data.gridStep = 16.0f;
    rb_gv_set("$live", RubyViewFromData(data));
  });
  EXPECT_EQ(EvalInspect("pen = Pen.new(Color.new(0), 0.25); p = GraphicsPath.new; p.addRectangle([0, 0, 1, 1]); "
                        "[p.isVisible([0.5, 0.5], $live), p.isVisible([1.5, 0.5], $live), p.isOutlineVisible([1.05, 0.5], pen, $live)]"),
            "[true, false, true]");
  // $live outlasts this function, but graphics is a local. The pointer has to be cleared first,
  // and the view must then still work from its grid step alone.
  RubyViewClearGraphics(&graphics);
  EXPECT_EQ(EvalInspect("p = GraphicsPath.new; p.addRectangle([0, 0, 1, 1]); p.isVisible([0.5, 0.5], $live)"), "true");
}

// A view argument, once given, must be a View: even nil raises, in contrast to a bad point or pen,
// which is tolerated. Leaving the view out is allowed.
TEST_F(RubyPath, ArgumentErrors) {
  const std::string p = "p = GraphicsPath.new; p.addRectangle([0, 0, 1, 1]); pen = Pen.new(Color.new(0), 1); ";
  struct { const char* call; const char* error; } cases[] = {
      {"p.isVisible([0.5, 0.5], pen)", "!TypeError"},
      {"p.isVisible([0.5, 0.5], nil)", "!TypeError"},
      {"p.isOutlineVisible([0, 0.5], pen, 'view')", "!TypeError"},
      {"p.widen(pen, 8)", "!TypeError"},
      {"GraphicsPath.instance_method(:getBounds).bind(Color.new).call", "!TypeError"},
      {"GraphicsPath.new(1)", "!ArgumentError"},
      {"p.addLine([0, 0])", "!ArgumentError"},
      {"p.addPath(p)", "!ArgumentError"},
      {"p.flatten", "!ArgumentError"},
  };
  for (const auto& c : cases) {
    const std::string result = EvalInspect(p + c.call);
    // Compares the error class alone, cutting '!TypeError: ...' at its first colon, so the wording
    // of the message is free to change.
    EXPECT_EQ(result.substr(0, result.find(':')), c.error) << c.call << " gave " << result;
  }
  // A failed widen leaves the path alone.
  EXPECT_EQ(EvalInspect(p + "(p.widen(pen, 8) rescue nil); p.getBounds"), "[0.0, 0.0, 1.0, 1.0]");
}

// The numbers include NaN, infinities, values too large for a float such as 1e39, and flatness
// values of 0 and below that no subdivision could satisfy. Work and point counts therefore need a
// bound that does not depend on the input.
TEST_F(RubyPath, HostileNumbersNeitherHangNorCrash) {
  const char* calls[] = {
      "p.addArc([0, 0, 10, 10], 0, 1e30)",
      "p.addArc([0, 0, 10, 10], Float::NAN, Float::NAN)",
      "p.addPie([0, 0, Float::NAN, 1], 0, 90)",
      "p.addEllipse([1e39, 0, Float::INFINITY, 1]); p.flatten(0.25)",
      "p.addCurve([[0, 0], [1, 1], [2, 0]], 1e30); p.flatten(0.25)",
      "p.addEllipse([0, 0, 1e8, 1e8]); p.flatten(0)",
      "p.addEllipse([0, 0, 4, 4]); p.flatten(-1)",
      "p.addRectangle([0, 0, 4, 4]); p.widen(Pen.new(Color.new(0), 1e9))",
      "p.addRectangle([0, 0, 4, 4]); 3.times { p.addPath(p, true) }",
  };
  for (const char* call : calls) {
    // Asks just for an Array and four bounds: the call has to come back with a usable path, and
    // which points it holds is left open.
    EXPECT_EQ(EvalInspect(std::string("p = GraphicsPath.new; ") + call + "; [p.getPathData.class, p.getBounds.size]"),
              "[Array, 4]")
        << call;
  }
  // Points are clamped to +-1e8.
  EXPECT_EQ(EvalInspect("p = GraphicsPath.new; p.addLines([[1e12, -5], [0, 0]]); p.getPathData"),
            "[[100000000.0, -5.0], [0.0, 0.0]]");
}

}  // namespace rubypathtest
