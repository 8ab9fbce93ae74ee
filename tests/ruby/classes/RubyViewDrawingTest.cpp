// The View's drawing, clip and quality methods: scenes drawn by scripts against the same calls made
// directly on the drawing classes, at two grid steps with identical pixels; the conversions and
// the calls that draw nothing; measureString's Hash; clip reads; the quality words; a View kept
// after its draw call.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyBitmap.h"
#include "ruby/host/RubyValues.h"
#include "ruby/classes/RubyView.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/DrawingTestSupport.h"

using namespace rubytest;
using namespace Gdiplus;

namespace rubyviewdrawingtest {

// Scripts draw through a View onto small bitmaps, and the tests check pixels, answers and the
// state left on the native Graphics. The shared path is Draw: it wraps a Graphics in a View, runs
// the script with that View as v, turns the result into text and then takes the graphics away from
// the View again. Larger scenes are compared pixel by pixel with direct calls, while smaller cases
// probe single pixels. A Graphics may serve several Draw calls in a row, so its clip and quality
// settings carry over from one script to the next.
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;
// Color.new(0, 160, 0) in the scripts is this same colour, as 160 is 0xA0.
constexpr ARGB kGreen = 0xFF00A000;
constexpr ARGB kRed = 0xFFFF0000;

// This calls into the interpreter, so it has to run inside RunOnRuby, as the callers do.
std::string InspectOf(VALUE v) {
  VALUE text = rb_inspect(v);
  return std::string(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
}

// Bitmaps come from the drawing case, and Views exist per Draw call, so the fixture itself keeps
// no View between scripts.
class RubyViewDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    StartRuby();
  }

  // Runs script with `v` a View over g (grid step gs) on the Ruby thread; the View loses its
  // graphics afterwards. Returns the inspect text of the script's value, or "!" + error.
  std::string Draw(Graphics& g, float gs, const std::string& script, float originX = 0, float originY = 0) {
    // The answer and the data live outside the lambda: the first is filled on the Ruby thread and
    // read here once RunOnRuby is done.
    std::string answer;
    RubyViewData data;
    data.graphics = &g;
    data.gridStep = gs;
    data.originX = originX;
    data.originY = originY;
    // The size is a fixed record and has nothing to do with the bitmap. The empty clip test and
    // the kept View test expect exactly these 40 and 30.
    data.width = 40;
    data.height = 30;
    EXPECT_TRUE(RunOnRuby([&] {
      rb_gv_set("$tw_view", RubyViewFromData(data));
      int state = 0;
      // The prefix is a line of its own, so a script may begin with anything, even a class
      // definition. A raised error arrives as a non-zero state and not as a C++ exception.
      VALUE result = EvalCode(CString("v = $tw_view\n" + script), &state);
      // The "!" keeps an error apart from a normal answer, since the expected values here begin
      // with other characters.
      answer = state ? "!" + TakeRubyError().str() : InspectOf(result);
      // Clearing the global drops this reference, but a script may have stored the View elsewhere,
      // so the View can live on.
      rb_gv_set("$tw_view", Qnil);
    }));
    // The Graphics is a local variable of the calling test. A View kept by a script would hold a
    // dangling pointer after that test, so the link is cut before the answer is returned.
    RubyViewClearGraphics(&g);
    return answer;
  }

  Bitmap* NewBitmap(const std::string& name, int w, int h, ARGB background = kWhite) {
    return m_case.NewBitmap(name, w, h, background);
  }

  twtest::DrawingCase m_case;
};

// The comparison is exact and stops at the first difference, whose position and two colours go
// into where; for equal bitmaps where stays untouched. The loops run over the size of a, so b must
// have the same size.
bool SamePixels(Bitmap& a, Bitmap& b, std::string* where) {
  for (UINT y = 0; y < a.GetHeight(); ++y)
    for (UINT x = 0; x < a.GetWidth(); ++x) {
      const ARGB pa = a.GetPixel(x, y).GetValue(), pb = b.GetPixel(x, y).GetValue();
      if (pa != pb) {
        *where = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + twtest::ColorText(pa) + " vs " +
                 twtest::ColorText(pb);
        return false;
      }
    }
  return true;
}

// Used in both directions: to prove that a call drew nothing, and to prove that a scene drew
// something before two bitmaps are compared.
bool AllPixels(Bitmap& b, ARGB colour) {
  for (UINT y = 0; y < b.GetHeight(); ++y)
    for (UINT x = 0; x < b.GetWidth(); ++x)
      if (b.GetPixel(x, y).GetValue() != colour) return false;
  return true;
}

// One scene: a script and the same drawing made with the drawing classes at grid step s.
struct Scene {
  // Goes into the trace and the bitmap names, together with the grid step.
  const char* name;
  // Coordinates, pen widths and font sizes here are in grid units, and the View does the scaling.
  const char* script;
  // Gets the grid step and multiplies lengths by it, so that it states in pixels what the script
  // says in grid units.
  std::function<void(Graphics&, float)> direct;
};

// The outline runs clockwise from the top left corner. The arcs shrink to the rectangle's width,
// but the straight edges keep c / 2 from the corners whatever the arcs do. For a width of 4 and a
// corner of 6 the arcs are 4 wide and the top edge runs backwards, from x + 3 to x + 1. A pixel
// match needs these same segments in this order.
void RoundRect(GraphicsPath& p, float x, float y, float w, float h, float c) {
  // The corner is compared with the width only, so a flat rectangle does not reduce it.
  const float a = c < w ? c : w;
  p.AddArc(x, y, a, a, 180, 90);
  p.AddLine(x + c / 2, y, x + w - c / 2, y);
  p.AddArc(x + w - a, y, a, a, 270, 90);
  p.AddLine(x + w, y + c / 2, x + w, y + h - c / 2);
  p.AddArc(x + w - a, y + h - a, a, a, 0, 90);
  p.AddLine(x + w - c / 2, y + h, x + c / 2, y + h);
  p.AddArc(x, y + h - a, a, a, 90, 90);
  p.AddLine(x, y + h - c / 2, x, y + c / 2);
  p.CloseFigure();
}

// Returns a vector because the drawing calls take a pointer and a count; the caller keeps it in a
// variable while data() is in use.
std::vector<PointF> Scaled(std::initializer_list<PointF> points, float s) {
  std::vector<PointF> out;
  for (PointF p : points) out.emplace_back(p.X * s, p.Y * s);
  return out;
}

// Both sides of a scene must draw in the same order, since later shapes may cover earlier ones and
// blending depends on what lies below. To add a scene, write the script in grid units and repeat
// it with lengths multiplied by s. It has to fit in 32 x 20 units, and its last call has to answer
// nil.
const Scene kScenes[] = {
    {"fills and outlines",
     "v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [1, 1, 6, 4])\n"
     "v.drawEllipse(Brush.new(Color.new(0, 0, 255)), [8, 1, 6, 4])\n"
     "v.drawRectangle(Brush.new(Color.new(128, 255, 0, 0)), [16, 1, 6, 4])\n"
     "v.drawLine(Pen.new(Color.new(0, 0, 0), 0.25), [16, 9], [22, 9])\n"
     "v.drawRectangle(Pen.new(Color.new(255, 0, 0), 0.5), [1, 7, 6, 4])\n"
     "v.drawEllipse(Pen.new(Color.new(0, 0, 255), 1), [8, 7, 6, 4])",
     [](Graphics& g, float s) {
       // Four numbers in Color.new put alpha first, so 128, 255, 0, 0 is 0x80FF0000, a half
       // transparent red.
       SolidBrush green{Color(0xFF00A000)}, blue{Color(0xFF0000FF)}, red{Color(0x80FF0000)};
       g.FillRectangle(&green, 1 * s, 1 * s, 6 * s, 4 * s);
       g.FillEllipse(&blue, 8 * s, 1 * s, 6 * s, 4 * s);
       g.FillRectangle(&red, 16 * s, 1 * s, 6 * s, 4 * s);
       // Pen widths scale like coordinates: 0.25 is 2 pixels at step 8 and 4 pixels at step 16.
       Pen black(Color(kBlack), 0.25f * s), redPen(Color(kRed), 0.5f * s), bluePen(Color(0xFF0000FF), 1 * s);
       g.DrawLine(&black, 16 * s, 9 * s, 22 * s, 9 * s);
       g.DrawRectangle(&redPen, 1 * s, 7 * s, 6 * s, 4 * s);
       g.DrawEllipse(&bluePen, 8 * s, 7 * s, 6 * s, 4 * s);
     }},
    {"arcs and pies",
     "v.drawArc(Pen.new(Color.new(0, 0, 0), 0.5), [1, 1, 8, 6], 30, 200)\n"
     "v.drawPie(Brush.new(Color.new(0, 160, 0)), [10, 1, 8, 6], -45, 90)\n"
     "v.drawPie(Pen.new(Color.new(255, 0, 0), 0.25), [10, 8, 8, 6], 10, 270)\n"
     "v.drawArc(Brush.new(Color.new(0, 160, 0)), [1, 8, 8, 6], 0, 90)",
     [](Graphics& g, float s) {
       // The script has four calls and this side three, because drawArc with a brush draws
       // nothing.
       Pen black(Color(kBlack), 0.5f * s), red(Color(kRed), 0.25f * s);
       SolidBrush green{Color(kGreen)};
       g.DrawArc(&black, RectF(1 * s, 1 * s, 8 * s, 6 * s), 30, 200);
       g.FillPie(&green, RectF(10 * s, 1 * s, 8 * s, 6 * s), -45, 90);
       g.DrawPie(&red, RectF(10 * s, 8 * s, 8 * s, 6 * s), 10, 270);
     }},
    {"rounded rectangles",
     "v.drawRoundRect(Brush.new(Color.new(0, 160, 0)), [1, 1, 10, 6], 3)\n"
     "v.drawRoundRect(Pen.new(Color.new(0, 0, 0), 0.25), [13, 1, 4, 8], 6)",
     [](Graphics& g, float s) {
       GraphicsPath a, b;
       RoundRect(a, 1 * s, 1 * s, 10 * s, 6 * s, 3 * s);
       // The corner of 6 exceeds the width of 4, so this shape takes the branch of RoundRect where
       // the arcs are limited.
       RoundRect(b, 13 * s, 1 * s, 4 * s, 8 * s, 6 * s);
       SolidBrush green{Color(kGreen)};
       Pen black(Color(kBlack), 0.25f * s);
       g.FillPath(&green, &a);
       g.DrawPath(&black, &b);
     }},
    {"point lists",
     "star = [[5, 1], [8, 9], [1, 4], [9, 4], [2, 9]]\n"
     "v.drawPolygon(Brush.new(Color.new(0, 160, 0)), star)\n"
     "v.drawPolygon(Pen.new(Color.new(0, 0, 0), 0.25), star.map { |x, y| [x + 10, y] })\n"
     "v.drawLines(Pen.new(Color.new(255, 0, 0), 0.5), [[1, 11], [5, 14], [9, 11]])\n"
     "v.drawBeziers(Pen.new(Color.new(0, 0, 255), 0.5), [[11, 11], [13, 16], [17, 9], [19, 14]])\n"
     "v.drawCurve(Pen.new(Color.new(0, 0, 0), 0.25), [[21, 1], [24, 5], [27, 2], [30, 6]])\n"
     "v.drawCurve(Pen.new(Color.new(0, 0, 0), 0.25), [[21, 7], [24, 11], [27, 8], [30, 12]], 0.2)\n"
     "v.drawCurve(Pen.new(Color.new(255, 0, 0), 0.25), [[21, 13], [24, 17], [27, 14], [30, 18]], 1, 1.9, 0.8)\n"
     "v.drawClosedCurve(Brush.new(Color.new(0, 0, 255)), star.map { |x, y| [x + 20, y + 10] }, 0.5, 'winding')\n"
     "v.drawClosedCurve(Pen.new(Color.new(0, 0, 0), 0.25), star.map { |x, y| [x, y + 10] }, 0.3)",
     [](Graphics& g, float s) {
       SolidBrush green{Color(kGreen)}, blue{Color(0xFF0000FF)};
       Pen thin(Color(kBlack), 0.25f * s), red(Color(kRed), 0.5f * s), bluePen(Color(0xFF0000FF), 0.5f * s),
           redThin(Color(kRed), 0.25f * s);
       auto star = Scaled({{5, 1}, {8, 9}, {1, 4}, {9, 4}, {2, 9}}, s);
       // A polygon without a fill word is filled in alternate mode, which leaves the middle of the
       // self-crossing star empty. With winding the middle would be filled and the pixels would
       // differ.
       g.FillPolygon(&green, star.data(), 5, FillModeAlternate);
       auto star2 = Scaled({{15, 1}, {18, 9}, {11, 4}, {19, 4}, {12, 9}}, s);
       g.DrawPolygon(&thin, star2.data(), 5);
       auto lines = Scaled({{1, 11}, {5, 14}, {9, 11}}, s);
       g.DrawLines(&red, lines.data(), 3);
       auto bez = Scaled({{11, 11}, {13, 16}, {17, 9}, {19, 14}}, s);
       g.DrawBeziers(&bluePen, bez.data(), 4);
       auto c1 = Scaled({{21, 1}, {24, 5}, {27, 2}, {30, 6}}, s);
       g.DrawCurve(&thin, c1.data(), 4);
       auto c2 = Scaled({{21, 7}, {24, 11}, {27, 8}, {30, 12}}, s);
       g.DrawCurve(&thin, c2.data(), 4, 0.2f);
       auto c3 = Scaled({{21, 13}, {24, 17}, {27, 14}, {30, 18}}, s);
       // The script passes 1, 1.9 and 0.8: start at the second point, draw one segment since 1.9
       // is cut to 1, and use tension 0.8. Only the stretch from (24, 17) to (27, 14) appears.
       g.DrawCurve(&redThin, c3.data(), 4, 1, 1, 0.8f);
       auto star3 = Scaled({{25, 11}, {28, 19}, {21, 14}, {29, 14}, {22, 19}}, s);
       // The script names the tension before the fill mode, while the native call takes them the
       // other way round.
       g.FillClosedCurve(&blue, star3.data(), 5, FillModeWinding, 0.5f);
       auto star4 = Scaled({{5, 11}, {8, 19}, {1, 14}, {9, 14}, {2, 19}}, s);
       g.DrawClosedCurve(&thin, star4.data(), 5, 0.3f);
     }},
    {"paths in either order",
     "p = GraphicsPath.new\np.addEllipse([2, 2, 6, 4])\np.addRectangle([10, 2, 4, 4])\n"
     "v.drawPath(Brush.new(Color.new(0, 160, 0)), p)\n"
     "v.drawPath(p, Pen.new(Color.new(0, 0, 0), 0.5))",
     [](Graphics& g, float s) {
       // The script builds its path in grid units and the View scales it when drawing. Here the
       // scaled path is built directly, so a pen width scaled twice or not at all would show.
       GraphicsPath p;
       p.AddEllipse(2 * s, 2 * s, 6 * s, 4 * s);
       p.AddRectangle(RectF(10 * s, 2 * s, 4 * s, 4 * s));
       SolidBrush green{Color(kGreen)};
       Pen black(Color(kBlack), 0.5f * s);
       g.FillPath(&green, &p);
       g.DrawPath(&black, &p);
     }},
    {"clips",
     "v.setClip([2, 2, 10, 8])\n"
     "v.combineClip([[4, 3], [11, 3], [7, 9]], 'exclude')\n"
     "p = GraphicsPath.new\np.addEllipse([6, 0, 10, 6])\nv.combineClip(p, 'UNION')\n"
     "v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [0, 0, 20, 12])\n"
     "v.resetClip\n"
     "v.combineClip([20, 2, 4, 4], 1)\n"
     "v.drawRectangle(Brush.new(Color.new(255, 0, 0)), [18, 0, 10, 10])",
     [](Graphics& g, float s) {
       // The combinations depend on their order. The rectangle is replaced in, the triangle cut
       // out, and the ellipse added last, so the ellipse also brings back parts of the triangle it
       // overlaps.
       g.SetClip(RectF(2 * s, 2 * s, 10 * s, 8 * s), CombineModeReplace);
       GraphicsPath tri;
       auto t = Scaled({{4, 3}, {11, 3}, {7, 9}}, s);
       tri.AddLines(t.data(), 3);
       g.SetClip(&tri, CombineModeExclude);
       GraphicsPath e;
       e.AddEllipse(6 * s, 0, 10 * s, 6 * s);
       g.SetClip(&e, CombineModeUnion);
       SolidBrush green{Color(kGreen)}, red{Color(kRed)};
       g.FillRectangle(&green, 0, 0, 20 * s, 12 * s);
       g.ResetClip();
       // The number 1 in the script is the intersect mode. After the reset the clip is unbounded,
       // so the result is the square from 20 to 24 by 2 to 6, and the red rectangle shows only
       // there.
       g.SetClip(RectF(20 * s, 2 * s, 4 * s, 4 * s), CombineModeIntersect);
       g.FillRectangle(&red, 18 * s, 0, 10 * s, 10 * s);
     }},
    {"smoothing and gradients",
     "v.setSmoothingMode('off')\n"
     "v.drawEllipse(Brush.new(Color.new(0, 0, 255)), [1, 1, 7, 5])\n"
     "v.setSmoothingMode(nil)\n"
     "v.drawEllipse(LinearGradientBrush.new([10, 1, 8, 6], Color.new(255, 0, 0), Color.new(0, 0, 255), 30, false),"
     " [10, 1, 8, 6])\n"
     "v.drawLine(Pen.new(Color.new(0, 0, 0), 0.25), [1, 9], [18, 13])",
     [](Graphics& g, float s) {
       g.SetSmoothingMode(SmoothingModeNone);
       // The script only calls setSmoothingMode, yet the text hint changes with it: 'off' goes
       // with the system default and nil turns antialiasing on for both.
       g.SetTextRenderingHint(TextRenderingHintSystemDefault);
       SolidBrush blue{Color(0xFF0000FF)};
       g.FillEllipse(&blue, 1 * s, 1 * s, 7 * s, 5 * s);
       g.SetSmoothingMode(SmoothingModeAntiAlias);
       g.SetTextRenderingHint(TextRenderingHintAntiAlias);
       // The gradient is built in grid units and scaled afterwards. Appending puts the scale
       // behind the brush's own transform, so at step 8 the colours run over 80 to 144 by 8 to 56,
       // where the ellipse is drawn.
       LinearGradientBrush grad(RectF(10, 1, 8, 6), Color(kRed), Color(0xFF0000FF), 30.0f, false);
       grad.ScaleTransform(s, s, MatrixOrderAppend);
       g.FillEllipse(&grad, 10 * s, 1 * s, 8 * s, 6 * s);
       Pen black(Color(kBlack), 0.25f * s);
       g.DrawLine(&black, 1 * s, 9 * s, 18 * s, 13 * s);
     }},
    {"text",
     "f = Font.new('Arial', 2, 'bold')\n"
     "v.drawString('Tw', f, nil, [16, 11, 6, 4], Color.new(0, 0, 0))\n"
     "v.drawString(\"caf\\xE9\".force_encoding('Windows-1252'), Font.new('Arial', 1.5, 'regular'), nil, [1, 1],"
     " Brush.new(Color.new(255, 0, 0)))\n"
     "v.drawString('x', f, StringFormat.new, [1, 5], 7)",
     [](Graphics& g, float s) {
       // The size is in pixels, so 2 grid units make a 16 pixel font at step 8 and a 32 pixel font
       // at step 16.
       Font bold("Arial", 2 * s, FontStyleBold, UnitPixel), regular("Arial", 1.5f * s, FontStyleRegular, UnitPixel);
       SolidBrush black{Color(kBlack)}, red{Color(kRed)};
       // The script passes the accented letter as one Windows-1252 byte, which must arrive as
       // U+00E9; the word is then four UTF-16 units long.
       const std::u16string tw = u"Tw", cafe = u"caf\u00e9", x = u"x";
       // With a rectangle, a nil format in the script corresponds to a null format here. A Color
       // in place of a brush draws like a solid brush of that colour.
       g.DrawString(tw.c_str(), 2, &bold, RectF(16 * s, 11 * s, 6 * s, 4 * s), nullptr, &black);
       // At a point, a nil format corresponds to one built from zeros and not to a null pointer,
       // so the two nil cases of the script need different direct calls.
       StringFormat neutral(0, 0), plain;
       // A point becomes a rectangle of size zero, which sets no limit to the layout.
       g.DrawString(cafe.c_str(), 4, &regular, RectF(1 * s, 1 * s, 0, 0), &neutral, &red);
       // The script passes 7 as the brush, which is neither a brush nor a colour; the text is
       // still drawn, in black.
       g.DrawString(x.c_str(), 1, &bold, RectF(1 * s, 5 * s, 0, 0), &plain, &black);
     }},
};

// Two steps are used because one alone could hide a length that is not scaled, or is scaled by a
// constant that happens to fit.
TEST_F(RubyViewDrawingTest, ScriptScenesMatchTheSameDirectCallsAtTwoGridSteps) {
  for (const Scene& scene : kScenes) {
    for (float gs : {8.0f, 16.0f}) {
      SCOPED_TRACE(std::string(scene.name) + " at grid step " + std::to_string(static_cast<int>(gs)));
      // 32 x 20 grid units give 256 x 160 pixels at step 8 and 512 x 320 at step 16.
      const int w = static_cast<int>(32 * gs), h = static_cast<int>(20 * gs);
      const std::string tag = std::string(scene.name) + "-" + std::to_string(static_cast<int>(gs));
      Bitmap* script = NewBitmap(tag + "-script", w, h);
      Bitmap* direct = NewBitmap(tag + "-direct", w, h);
      {
        // Each Graphics ends with its block, before the pixels are read. Both start with the same
        // smoothing mode, as the edges would differ otherwise.
        Graphics g(script);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        // A script that ran to its end answers "nil" and a raised error begins with "!", so the
        // first character is enough.
        EXPECT_EQ(Draw(g, gs, scene.script).substr(0, 1), "n") << "the script raised";
      }
      {
        Graphics g(direct);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        scene.direct(g, gs);
      }
      // Two empty bitmaps would match, so the direct side must have left something on the white
      // background.
      EXPECT_FALSE(AllPixels(*direct, kWhite)) << "the scene draws nothing";
      std::string where;
      EXPECT_TRUE(SamePixels(*script, *direct, &where)) << "first difference at " << where;
    }
  }
}

// Arguments that do not convert draw nothing and answer nil; wrong counts and a non-String text
// raise the interpreter's errors.
TEST_F(RubyViewDrawingTest, UnusableArgumentsDrawNothing) {
  // Each row breaks one argument: a wrong class, too few numbers, a word where points belong, or a
  // pen where a brush is wanted and the reverse. The MyPen row shows that a subclass does not
  // count as a Pen. The last row ends with a rectangle without area, so it checks that unusable
  // clip arguments raise nothing.
  const char* const cases[] = {
      "v.drawRectangle(Color.new(255, 0, 0), [1, 1, 4, 4])",
      "v.drawRectangle(nil, [1, 1, 4, 4])",
      "v.drawRectangle(Brush.new(Color.new(255, 0, 0)), [1, 1, 4])",
      "v.drawEllipse(Brush.new(Color.new(255, 0, 0)), 'area')",
      "v.drawLine(Brush.new(Color.new(255, 0, 0)), [1, 1], [5, 5])",
      "v.drawLine(Pen.new(Color.new(255, 0, 0), 1), [1], [5, 5])",
      "class MyPen < Pen; end\nv.drawLine(MyPen.new(Color.new(255, 0, 0), 1), [1, 1], [5, 5])",
      "v.drawArc(Brush.new(Color.new(255, 0, 0)), [1, 1, 4, 4], 0, 180)",
      "v.drawCurve(Pen.new(Color.new(255, 0, 0), 1), [[1, 1], [3, 4], [5, 1]], 0, 1)",
      "v.drawCurve(Pen.new(Color.new(255, 0, 0), 1))",
      "v.drawPolygon(Brush.new(Color.new(255, 0, 0)), [1, 2, 3])",
      "v.drawPolygon(Brush.new(Color.new(255, 0, 0)), 'points')",
      "v.drawBeziers(Brush.new(Color.new(255, 0, 0)), [[1, 1], [2, 4], [4, 4], [5, 1]])",
      "v.drawLines(Brush.new(Color.new(255, 0, 0)), [[1, 1], [5, 5]])",
      "v.drawPath(Pen.new(Color.new(255, 0, 0), 1), Pen.new(Color.new(255, 0, 0), 1))",
      "p = GraphicsPath.new\np.addRectangle([1, 1, 4, 4])\nv.drawPath(p, Color.new(255, 0, 0))",
      "v.drawBitmap(Brush.new(Color.new(255, 0, 0)), [1, 1])",
      "v.drawString('x', 'Arial', nil, [1, 1, 5, 5], Color.new(255, 0, 0))",
      "v.drawString('x', Font.new('Arial', 2, 'bold'), nil, 'place', Color.new(255, 0, 0))",
      "v.combineClip(nil, 'union')\nv.setClip('nothing')\nv.drawRectangle(Brush.new(Color.new(255,0,0)), [0,0,0,0])",
  };
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    Bitmap* b = NewBitmap("nothing", 80, 80);
    Graphics g(b);
    // The answer alone would not do, as successful drawing answers nil too; the pixels below
    // decide.
    EXPECT_EQ(Draw(g, 8, script), "nil");
    EXPECT_TRUE(AllPixels(*b, kWhite));
  }
  Bitmap* b = NewBitmap("errors", 16, 16);
  Graphics g(b);
  // A text that is not a String raises instead of being skipped like the other unusable arguments.
  EXPECT_EQ(Draw(g, 8, "v.drawString(5, Font.new('Arial', 2, 'bold'), nil, [1, 1], nil)").substr(0, 1), "!");
  EXPECT_NE(Draw(g, 8, "v.drawString(5, Font.new('Arial', 2, 'bold'), nil, [1, 1], nil)").find("TypeError"),
            std::string::npos);
  EXPECT_NE(Draw(g, 8, "v.drawRectangle([1, 1, 2, 2])").find("ArgumentError"), std::string::npos);
  EXPECT_NE(Draw(g, 8, "View.new").find("TypeError"), std::string::npos);
}

TEST_F(RubyViewDrawingTest, PointsAndRectanglesScaleAndOnlyPointsClamp) {
  struct Case {
    const char* script;
    // The pixel to look at; the pairs lie just inside and just outside an edge, so an error of one
    // pixel in the scale shows.
    int x, y;
    ARGB expected;
  };
  // At grid step 8 a rectangle [1, 1, 2, 2] covers pixels 8..23; at 16, 16..47.
  const Case cases[] = {
      {"v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [1, 1, 2, 2])", 8, 8, kGreen},
      {"v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [1, 1, 2, 2])", 23, 23, kGreen},
      {"v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [1, 1, 2, 2])", 24, 24, kWhite},
      {"v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [1, 1, 2, 2])", 7, 7, kWhite},
      // A rectangle far outside is not clamped: it still reaches across the bitmap.
      {"v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [-1e9, 0, 2e9, 1])", 40, 4, kGreen},
      // A point list takes the elements that are points, even after a number.
      {"v.drawPolygon(Brush.new(Color.new(0, 160, 0)), [5, [1, 1], 'x', [9, 1], [9, 9], [1]])", 60, 20, kGreen},
      {"v.drawPolygon(Brush.new(Color.new(0, 160, 0)), [5, [1, 1], 'x', [9, 1], [9, 9], [1]])", 20, 60, kWhite},
  };
  // The polygon rows keep three usable points, which become (8, 8), (72, 8) and (72, 72) at step
  // 8. Pixel (60, 20) lies on the filled side of the diagonal and (20, 60) on the other, so a
  // wrongly accepted element would change the shape.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Bitmap* b = NewBitmap("scale", 80, 80);
    Graphics g(b);
    Draw(g, 8, c.script);
    EXPECT_PIXEL_NEAR(b, c.x, c.y, c.expected, 0);
  }
  Bitmap* b = NewBitmap("scale16", 80, 80);
  Graphics g(b);
  // The same script at step 16 ends at (1 + 2) * 16 = 48, so 47 is the last green pixel and 48 is
  // white again.
  Draw(g, 16, "v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [1, 1, 2, 2])");
  EXPECT_PIXEL_NEAR(b, 16, 16, kGreen, 0);
  EXPECT_PIXEL_NEAR(b, 47, 47, kGreen, 0);
  EXPECT_PIXEL_NEAR(b, 48, 48, kWhite, 0);
}

TEST_F(RubyViewDrawingTest, RoundRectCornerWiderThanTheRectangleUsesArcsAsWideAsIt) {
  // Corner 10 on a 4 x 8 rectangle: arcs 4 wide, so the top is a half circle of radius 2 and the
  // sides run straight between y + 5 and y + h - 5 (the edges keep c / 2 from the corners).
  Bitmap* b = NewBitmap("roundrect", 80, 120);
  Graphics g(b);
  // At step 8 the shape covers x 8 to 40 and y 8 to 104, and its top circle has its centre at (24,
  // 24) and a radius of 16. Pixel (24, 10) is 14 away and filled, while (9, 10) is about 20.5 away
  // and stays white.
  Draw(g, 8, "v.drawRoundRect(Brush.new(Color.new(0, 160, 0)), [1, 1, 4, 12], 10)");
  EXPECT_PIXEL_NEAR(b, 24, 10, kGreen, 0);   // inside the top half circle
  EXPECT_PIXEL_NEAR(b, 9, 10, kWhite, 0);    // outside its corner
  EXPECT_PIXEL_NEAR(b, 24, 60, kGreen, 0);
}

TEST_F(RubyViewDrawingTest, MeasureStringAnswersAHashInGridUnits) {
  Bitmap* b = NewBitmap("measure", 200, 100);
  Graphics g(b);
  // Font size and layout are given in pixels here, 16 times the numbers in the script, so the
  // measured boxes only need dividing by 16.
  Font font("Arial", 2 * 16.0f, FontStyleRegular, UnitPixel);
  StringFormat format;
  const std::u16string text = u"Tarnwick draws";
  RectF box, narrow;
  INT chars = 0, lines = 0, pointChars = 0;
  g.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, RectF(16, 16, 80, 160), &format, &box, &chars,
                  &lines);
  // A Ruby symbol may stand for the text. The underscore replaces the space because a bare symbol
  // literal cannot contain one.
  const std::u16string symbolText = u"Tarnwick_draws";
  g.MeasureString(symbolText.c_str(), static_cast<INT>(symbolText.size()), &font, RectF(16, 16, 0, 0), &format, &narrow,
                  &pointChars);
  // The 80 pixel wide area must force a break; with a single line, the line count in the answer
  // would prove little.
  ASSERT_GT(lines, 1);
  // The last three calls lack a usable format, font or place. Each answers nil, and the calls
  // before them in the same array still succeed.
  const std::string answer =
      Draw(g, 16,
           "f = Font.new('Arial', 2, 'regular')\ns = StringFormat.new\n"
           "[v.measureString('Tarnwick draws', f, s, [1, 1, 5, 10]), v.measureString(:Tarnwick_draws, f, s, [1, 1]),"
           " v.measureString('x', f, nil, [1, 1, 5, 5]), v.measureString('x', 'f', s, [1, 1, 5, 5]),"
           " v.measureString('x', f, s, nil)]");
  // The numbers are printed by Ruby itself, so the expected text has the same digits as the Hash.
  // It calls the interpreter, which is why the two texts below are put together inside RunOnRuby.
  auto f = [](float v) {
    VALUE x = rb_float_new(v);
    return InspectOf(x);
  };
  std::string whole, atPoint;
  ASSERT_TRUE(RunOnRuby([&] {
    whole = "{\"width\"=>" + f(box.Width / 16) + ", \"height\"=>" + f(box.Height / 16) + ", \"bounds\"=>[" +
            f(box.X / 16) + ", " + f(box.Y / 16) + ", " + f(box.Width / 16) + ", " + f(box.Height / 16) +
            "], \"chars\"=>" + std::to_string(chars) + ", \"lines\"=>" + std::to_string(lines) + "}";
    // At a point the Hash reports 0 for chars and lines, although the direct call counts
    // characters; the box is still the measured one.
    atPoint = "{\"width\"=>" + f(narrow.Width / 16) + ", \"height\"=>" + f(narrow.Height / 16) + ", \"bounds\"=>[" +
              f(narrow.X / 16) + ", " + f(narrow.Y / 16) + ", " + f(narrow.Width / 16) + ", " +
              f(narrow.Height / 16) + "], \"chars\"=>0, \"lines\"=>0}";
  }));
  EXPECT_EQ(answer, "[" + whole + ", " + atPoint + ", nil, nil, nil]");
}

TEST_F(RubyViewDrawingTest, ClipReadsInGridUnitsOrTheRecordWhenEmpty) {
  Bitmap* b = NewBitmap("clip", 100, 100);
  Graphics g(b);
  // The clip is set in pixels as 16, 24, 32, 40 at step 8 and comes back divided by 8. The same
  // Graphics serves the later calls too, so their scripts start with setClip, which replaces what
  // the previous one left.
  EXPECT_EQ(Draw(g, 8, "v.setClip([2, 3, 4, 5])\nv.getClip"), "[2.0, 3.0, 4.0, 5.0]");
  // An empty clip answers the record: origin in pixels, size in grid units.
  EXPECT_EQ(Draw(g, 8, "v.setClip([2, 3, 4, 5])\nv.combineClip([10, 10, 2, 2], 'intersect')\nv.getClip", 12, 34),
            "[12.0, 34.0, 40.0, 30.0]");
  // Replace with nil removes the clip; with another mode nil does nothing.
  EXPECT_EQ(Draw(g, 8, "v.setClip([2, 3, 4, 5])\nv.combineClip(nil, 'union')\nv.getClip"), "[2.0, 3.0, 4.0, 5.0]");
  // Had the nil been ignored, the clip would still begin at pixel (16, 24) and the probe at (2, 2)
  // would stay white.
  EXPECT_EQ(Draw(g, 8,
                 "v.setClip([2, 3, 4, 5])\nv.setClip(nil)\n"
                 "v.drawRectangle(Brush.new(Color.new(0, 160, 0)), [0, 0, 12, 12])"),
            "nil");
  EXPECT_PIXEL_NEAR(b, 2, 2, kGreen, 0);
}

TEST_F(RubyViewDrawingTest, QualityWords) {
  Bitmap* b = NewBitmap("quality", 8, 8);
  Graphics g(b);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  // The setter answers the state before the call: 1 because smoothing was on, then 0 twice because
  // the call before had switched it off. The empty word turns it on again, which the next two
  // checks confirm.
  EXPECT_EQ(Draw(g, 8, "[v.setSmoothingMode('Off'), v.setSmoothingMode('none'), v.setSmoothingMode('')]"), "[1, 0, 0]");
  EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeAntiAlias);
  EXPECT_EQ(g.GetTextRenderingHint(), TextRenderingHintAntiAlias);
  // The number 0 works like 'off' and takes the text hint with it.
  Draw(g, 8, "v.setSmoothingMode(0)");
  EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeNone);
  EXPECT_EQ(g.GetTextRenderingHint(), TextRenderingHintSystemDefault);

  struct Hint {
    const char* word;
    TextRenderingHint hint;
  };
  const Hint hints[] = {{"default", TextRenderingHintSystemDefault}, {"sbppGridFit", TextRenderingHintSingleBitPerPixelGridFit},
                        {"2", TextRenderingHintSingleBitPerPixel},   {"AAGRIDFIT", TextRenderingHintAntiAliasGridFit},
                        {"cleartype", TextRenderingHintClearTypeGridFit}, {"whatever", TextRenderingHintAntiAlias},
                        {"", TextRenderingHintAntiAlias}};
  // The words ignore case, a string of digits counts as the number, and an unknown or empty word
  // gives antialiasing.
  for (const Hint& h : hints) {
    // Starting from a known hint with the value 2 makes the expected answer the same in each row,
    // since the setter answers the previous hint.
    g.SetTextRenderingHint(TextRenderingHintSingleBitPerPixel);
    EXPECT_EQ(Draw(g, 8, std::string("v.setTextRenderingHint('") + h.word + "')"), "2") << h.word;
    EXPECT_EQ(g.GetTextRenderingHint(), h.hint) << h.word;
  }

  // The getter answers a word and not the number that was set: 5 comes back as "nearest". An
  // unknown word selects the default mode.
  EXPECT_EQ(Draw(g, 8, "v.setInterpolationMode('HIGH')\nv.getInterpolationMode"), "\"high\"");
  EXPECT_EQ(g.GetInterpolationMode(), InterpolationModeHighQuality);
  EXPECT_EQ(Draw(g, 8, "v.setInterpolationMode(5)\nv.getInterpolationMode"), "\"nearest\"");
  EXPECT_EQ(Draw(g, 8, "v.setInterpolationMode('hqbicubic')\nv.getInterpolationMode"), "\"hqbicubic\"");
  EXPECT_EQ(Draw(g, 8, "v.setInterpolationMode('sharp')\nv.getInterpolationMode"), "\"default\"");
}

TEST_F(RubyViewDrawingTest, AViewKeptAfterItsDrawCallDrawsNothing) {
  Bitmap* b = NewBitmap("kept", 64, 64);
  Graphics g(b);
  // The trailing nil keeps the answer from being the inspect text of the View.
  EXPECT_EQ(Draw(g, 16, "$kept = v\nnil"), "nil");
  // This second call has a live View of its own in v, but the script uses only $kept, whose
  // graphics was cleared when the first call ended. Drawing and quality calls answer nil, while
  // the grid step and the size come from the View's stored record and stay readable.
  EXPECT_EQ(Draw(g, 16,
                 "[$kept.drawLine(Pen.new(Color.new(0, 0, 0), 1), [0, 1], [4, 1]),"
                 " $kept.drawRectangle(Brush.new(Color.new(0, 0, 0)), [0, 0, 4, 4]),"
                 " $kept.getClip, $kept.setSmoothingMode('off'), $kept.getInterpolationMode,"
                 " $kept.measureString('x', Font.new('Arial', 2, 'bold'), StringFormat.new, [0, 0]),"
                 " $kept.gridStep, $kept.defaultGridStep, $kept.width, $kept.height]"),
            "[nil, nil, nil, nil, nil, nil, 16.0, 8.0, 40.0, 30.0]");
  // The Graphics and bitmap still exist at this point, so a View that had kept its pointer would
  // have painted here.
  EXPECT_TRUE(AllPixels(*b, kWhite));
  Draw(g, 8, "$kept = nil");
}


// A 40 x 20 bitmap, left half red and right half blue, reaches scripts as $bitmap.
class RubyViewBitmapTest : public RubyViewDrawingTest {
 protected:
  // The base part comes first because it starts the interpreter that the last step needs.
  void SetUp() override {
    RubyViewDrawingTest::SetUp();
    // This bitmap ends with SetUp, while the scripts use $bitmap later, so the Ruby object must
    // have pixels of its own.
    Bitmap source(40, 20, PixelFormat32bppARGB);
    {
      Graphics g(&source);
      SolidBrush red{Color(kRed)}, blue{Color(kBlue)};
      g.FillRectangle(&red, 0.0f, 0.0f, 20.0f, 20.0f);
      g.FillRectangle(&blue, 20.0f, 0.0f, 20.0f, 20.0f);
    }
    // The Graphics above is closed before the bitmap is handed over, so its drawing is finished by
    // then.
    ASSERT_TRUE(RunOnRuby([&] { rb_gv_set("$bitmap", RubyBitmapFromNative(&source)); }));
  }
  // The interpreter goes on after the test, so the global is cleared to let the bitmap be
  // collected.
  void TearDown() override { RunOnRuby([] { rb_gv_set("$bitmap", Qnil); }); }
  static constexpr ARGB kBlue = 0xFF0000FF;
};

TEST_F(RubyViewBitmapTest, PlacementSizesAndRotation) {
  struct Probe {
    int x, y;
    ARGB expected;
  };
  struct Case {
    const char* script;
    float gridStep;
    float worldDx;  // a translation already on the graphics
    // Probes keep away from the seam between red and blue, where scaling may mix the two colours.
    std::vector<Probe> probes;
  };
  // At a point the bitmap covers 40 x 20 pixels at step 8 and 80 x 40 at step 16, with the seam at
  // 20 or 40. A red section drawn at a point makes pixel 35 red, where the whole bitmap is blue.
  // Turned by 180 degrees under a shift of 30, the image stays within 30 to 70 with its halves
  // swapped; turned about [0, 0] it falls on negative coordinates.
  const Case cases[] = {
      // A point gives the whole bitmap x gridStep / 8.
      {"v.drawBitmap($bitmap, [0, 0])", 8, 0, {{10, 10, kRed}, {30, 10, kBlue}, {39, 19, kBlue}, {41, 10, kWhite}, {10, 21, kWhite}}},
      {"v.drawBitmap($bitmap, [0, 0])", 16, 0, {{30, 30, kRed}, {50, 10, kBlue}, {75, 35, kBlue}, {81, 10, kWhite}, {10, 41, kWhite}}},
      // A rectangle is the destination.
      {"v.drawBitmap($bitmap, [1, 1, 2, 2])", 8, 0, {{9, 9, kRed}, {22, 22, kBlue}, {25, 25, kWhite}}},
      // The section stretches over the size of the whole bitmap at a point.
      {"v.drawBitmapSection($bitmap, [0, 0, 10, 10], [0, 0])", 8, 0, {{35, 15, kRed}, {41, 10, kWhite}}},
      {"v.drawBitmapSection($bitmap, [30, 0, 10, 20], [0, 0, 2, 2])", 8, 0, {{2, 2, kBlue}, {14, 14, kBlue}, {17, 17, kWhite}}},
      {"v.drawBitmapSection($bitmap, 'whole', [0, 0])", 8, 0, {{10, 10, kRed}, {30, 10, kBlue}}},
      // Rotation about the destination's centre, also under a world transform.
      {"v.drawBitmap($bitmap, [0, 0], nil, 180)", 8, 0, {{5, 10, kBlue}, {35, 10, kRed}}},
      {"v.drawBitmap($bitmap, [0, 0], 255, 180)", 8, 30, {{35, 10, kBlue}, {65, 10, kRed}, {25, 10, kWhite}}},
      // About a given centre: turned out of sight.
      {"v.drawBitmap($bitmap, [0, 0], 255, 180, [0, 0])", 8, 0, {{10, 10, kWhite}, {30, 10, kWhite}}},
      {"v.drawBitmap(nil, [0, 0])", 8, 0, {{10, 10, kWhite}}},
      {"v.drawBitmap($bitmap, 'corner')", 8, 0, {{10, 10, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Bitmap* b = NewBitmap("placement", 100, 50);
    Graphics g(b);
    // The shift is applied before the View sees the Graphics, so the rotation has to combine with
    // the existing transform and not replace it.
    if (c.worldDx != 0) g.TranslateTransform(c.worldDx, 0);
    EXPECT_EQ(Draw(g, c.gridStep, c.script), "nil");
    for (const Probe& p : c.probes) EXPECT_PIXEL_NEAR(b, p.x, p.y, p.expected, 0);
  }
}

// Values above 254.5 draw the bitmap opaque, so 254.6 still gives 255. At 254.4 the alpha is
// scaled and must come out below 255, which separates the two paths.
TEST_F(RubyViewBitmapTest, AlphaAtMost254Point5GoesThroughTheColourMatrix) {
  // On a transparent bitmap the alpha drawn shows whether the colour matrix applied.
  struct Case {
    const char* alpha;
    // The bounds leave room for rounding in the blend: 127.5 may land between 120 and 135, but 0
    // and the opaque rows must be exact.
    int low, high;
  };
  const Case cases[] = {{"255", 255, 255}, {"254.6", 255, 255}, {"254.4", 250, 254}, {"127.5", 120, 135}, {"0", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    Bitmap* b = NewBitmap("alpha", 48, 24, 0x00000000);
    Graphics g(b);
    Draw(g, 8, std::string("v.drawBitmap($bitmap, [0, 0], ") + c.alpha + ")");
    // Pixel (10, 10) lies inside the red half, whose source alpha is 255, so what is read is the
    // alpha that the call applied.
    const int alpha = static_cast<int>(b->GetPixel(10, 10).GetA());
    EXPECT_GE(alpha, c.low);
    EXPECT_LE(alpha, c.high);
  }
}

}  // namespace rubyviewdrawingtest
