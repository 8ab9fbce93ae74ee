// The script brush classes: Brush, LinearGradientBrush, PathGradientBrush, TextureBrush and
// HatchBrush. Constructors and their nil cases, dumps, blends, preset colours, wrap and hatch words
// read back from the GDI+ brushes, transforms, and fills painted into 32bppARGB bitmaps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyBitmap.h"
#include "ruby/classes/RubyBrushes.h"
#include "ruby/classes/RubyDrawStyle.h"
#include "ruby/host/RubyValues.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/DrawingTestSupport.h"

namespace rubybrushtest {

using namespace Gdiplus;
using rubytest::EvalInspect;
using rubytest::RunOnRuby;

using rubytest::Case;
using rubytest::ExpectCases;

using rubytest::WithValue;

// Casts the Brush pointer down to T with no run-time check, so T must match the class the script
// built. A null from RubyBrushNative stays null through the cast, which is what the ASSERT_NE
// calls after it catch.
template <class T>
T* NativeOf(VALUE value) {
  return static_cast<T*>(RubyBrushNative(value));
}

// A 2 x 2 picture for the texture brushes: red, green on top, blue, black below.
VALUE NewQuadBitmap() {
  // The picture is a local and dies when this function returns, so the script value handed back
  // must not lean on it. SetPixel takes x before y: (1, 0) is the texel to the right of the red
  // one.
  Bitmap quad(2, 2);
  quad.SetPixel(0, 0, Color(0xFFFF0000));
  quad.SetPixel(1, 0, Color(0xFF00FF00));
  quad.SetPixel(0, 1, Color(0xFF0000FF));
  quad.SetPixel(1, 1, Color(0xFF000000));
  return RubyBitmapFromNative(&quad);
}

// The set-up is static and runs once per suite. RubyBrushPixels inherits it, so in a full run
// StartRuby and the $quad assignment happen once for each of the two suites.
class RubyBrush : public ::testing::Test {
 protected:
  // $quad holds a Bitmap for the texture brushes.
  static void SetUpTestSuite() {
    rubytest::StartRuby();
    // The global also keeps the Bitmap reachable for Ruby's collector, so $quad stays usable
    // across the tests of the suite.
    ASSERT_TRUE(RunOnRuby([] { rb_gv_set("$quad", NewQuadBitmap()); }));
  }
};

// Dump texts read alpha:red:green:blue. When loading, a lone field is the alpha and missing fields
// read 0, so '255' becomes opaque black, whereas Color._load takes the same text as blue. Fields
// keep their low 8 bits and a fifth is dropped: in '1:2:3:260:77', 260 - 256 gives 4 and 77 goes.
// setColor leaves the brush as it was for nil or a Pen.
TEST_F(RubyBrush, SolidBrushDumpsAndCopies) {
  ExpectCases({
      {"Brush.new._dump(0)", "\"255:0:0:0\""},
      {"Brush.new(5)._dump(0)", "\"255:0:0:0\""},
      {"Brush.new(Color.new(128, 16, 32, 48))._dump(0)", "\"128:16:32:48\""},
      {"Brush._load('128:16:32:48')._dump(0)", "\"128:16:32:48\""},
      {"Brush._load('255')._dump(0)", "\"255:0:0:0\""},
      {"Brush._load('1:2:3:260:77')._dump(0)", "\"1:2:3:4\""},
      {"b = Brush.new(Color.new(1, 2, 3)); b.setColor(nil); b.setColor(Pen.new); b._dump(0)", "\"255:1:2:3\""},
      {"a = Brush.new(Color.new(1, 2, 3)); b = a.dup; b.setColor(Color.new(9, 9, 9)); [a._dump(0), b._dump(0)]",
       "[\"255:1:2:3\", \"255:9:9:9\"]"},
      {"Marshal.load(Marshal.dump(Brush.new(Color.new(128, 16, 32, 48))))._dump(0)", "\"128:16:32:48\""},
      {"Brush.new.send(:initialize_copy, Pen.new)", "!TypeError: wrong argument type Pen (expected Brush)"},
  });
}

// Arguments of the wrong kind make new return nil, while a wrong argument count raises. A text
// angle or a nil last argument still gives a linear brush, so of its arguments the rectangle and
// the two colours decide. A path brush needs at least one usable point: [5, 'x'] has none. A
// leading '!' in an expected text stands for a raised error, with its class and message.
TEST_F(RubyBrush, ConstructorsAndTheirNilCases) {
  ExpectCases({
      {"LinearGradientBrush.new([0, 0, 10, 10], Color.new(1, 2, 3), Color.new(4, 5, 6), 45, true).class",
       "LinearGradientBrush"},
      {"LinearGradientBrush.new([0, 0, 10], Color.new, Color.new, 0, false)", "nil"},
      {"LinearGradientBrush.new([0, 0, 10, 10], 5, Color.new, 0, false)", "nil"},
      {"LinearGradientBrush.new([0, 0, 10, 10], Color.new, nil, 0, false)", "nil"},
      {"LinearGradientBrush.new([0, 0, 10, 10], Color.new, Color.new, 'x', nil).class", "LinearGradientBrush"},
      {"Class.new(LinearGradientBrush).new([0, 0, 1, 1], Color.new, Color.new, 0, 0).class.superclass",
       "LinearGradientBrush"},
      {"PathGradientBrush.new([[0, 0], [4, 0], [2, 3]]).class", "PathGradientBrush"},
      {"PathGradientBrush.new(5)", "nil"},
      {"PathGradientBrush.new([])", "nil"},
      {"PathGradientBrush.new([5, 'x'])", "nil"},
      {"TextureBrush.new('picture.png')", "nil"},
      {"TextureBrush.new(nil)", "nil"},
      {"HatchBrush.new('wave')", "nil"},
      {"HatchBrush.new('wave', 5)", "nil"},
      {"HatchBrush.new", "nil"},
      // No allocators; no dump forms beyond Brush's.
      {"LinearGradientBrush.allocate", "!TypeError: allocator undefined for LinearGradientBrush"},
      {"HatchBrush.new('wave', Color.new).dup", "!TypeError: allocator undefined for HatchBrush"},
      {"Marshal.dump(LinearGradientBrush.new([0, 0, 1, 1], Color.new, Color.new, 0, false))",
       "!TypeError: no _dump_data is defined for class LinearGradientBrush"},
      {"LinearGradientBrush.new([0, 0, 1, 1], Color.new, Color.new, 0)",
       "!ArgumentError: wrong number of arguments (given 4, expected 5)"},
  });
}

// A subclass of Brush counts as None, just like a Pen or nil: the lookup goes by the exact class
// and not by ancestry. Scripts that derive from Brush therefore get no native brush.
TEST_F(RubyBrush, KindsAndNatives) {
  struct KindCase {
    const char* code;
    ERubyBrushKind kind;
  };
  const KindCase cases[] = {
      {"Brush.new", ERubyBrushKind::Solid},
      {"LinearGradientBrush.new([0, 0, 1, 1], Color.new, Color.new, 0, false)", ERubyBrushKind::LinearGradient},
      {"PathGradientBrush.new([[0, 0], [1, 0], [0, 1]])", ERubyBrushKind::PathGradient},
      {"HatchBrush.new(1, Color.new)", ERubyBrushKind::Hatch},
      {"Class.new(Brush).new", ERubyBrushKind::None},
      {"Color.new", ERubyBrushKind::None},
      {"Pen.new", ERubyBrushKind::None},
      {"nil", ERubyBrushKind::None},
  };
  for (const KindCase& c : cases) {
    WithValue(c.code, [&](VALUE v) {
      EXPECT_EQ(RubyBrushKind(v), c.kind) << c.code;
      // Ties the two lookups together: a native pointer must come back exactly when the kind is
      // not None, so callers may test either one.
      EXPECT_EQ(RubyBrushNative(v) != nullptr, c.kind != ERubyBrushKind::None) << c.code;
    });
  }
}

// Malformed entries are skipped one by one and surplus members of an entry are ignored: of [0, 0],
// 7, [0.5, 0.5, 9] and [1, 1], three points remain. If no entry is usable the call changes
// nothing, so an earlier blend survives. A preset entry is a colour followed by its position;
// [Color.new] without a position is dropped.
TEST_F(RubyBrush, BlendsAndPresetColours) {
  const char* kLinear = "b = LinearGradientBrush.new([0, 0, 10, 10], Color.new(255, 0, 0), Color.new(0, 0, 255), 0, false); ";
  const char* kPath = "b = PathGradientBrush.new([[0, 0], [4, 0], [2, 3]]); ";
  // The counts read back from the brush. An untouched gradient has 1 blend point and 0 presets, so
  // {1, 0} means that the call had no effect, and once presets are set the blend count reads 0.
  struct BlendCase {
    const char* calls;
    int blends, presets;
  };
  const BlendCase cases[] = {
      {"b.setBlend([[0, 0], 5, [1, 1]])", 2, 0},
      {"b.setBlend([[0, 0], 7, [0.5, 0.5, 9], [1, 1]])", 3, 0},
      {"b.setBlend([[0, 0], [1, 1]]); b.setBlend([5, 'x', [1]])", 2, 0},  // all malformed: unchanged
      {"b.setBlend(nil)", 1, 0},
      // Preset colours replace the blend.
      {"b.setInterpolationColors([[Color.new, 0], [5, 0.5], [Color.new(1, 2, 3), 1]])", 0, 2},
      {"b.setInterpolationColors([[Color.new, 0], [Color.new, 0.5], ['x', 1], [Color.new, 1]])", 0, 3},
      {"b.setInterpolationColors([[5, 0], [Color.new]])", 1, 0},
  };
  for (const BlendCase& c : cases) {
    // The trailing b makes the brush the script's result; without it the lambda would receive
    // whatever the last set call returned.
    WithValue(std::string(kLinear) + c.calls + "; b", [&](VALUE v) {
      auto* b = NativeOf<LinearGradientBrush>(v);
      // ASSERT_NE returns from the lambda alone: a null brush ends this check, and the loop goes
      // on to the path brush and the next case.
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetBlendCount(), c.blends) << c.calls;
      EXPECT_EQ(b->GetInterpolationColorCount(), c.presets) << c.calls;
    });
    WithValue(std::string(kPath) + c.calls + "; b", [&](VALUE v) {
      auto* b = NativeOf<PathGradientBrush>(v);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetBlendCount(), c.blends) << c.calls;
      EXPECT_EQ(b->GetInterpolationColorCount(), c.presets) << c.calls;
    });
  }
  // Blend shapes make several blend points.
  for (const char* shape : {"b.setBlendTriangularShape(0.5, 1)", "b.setBlendBellShape(0.5, 1)"}) {
    // Checks a lower bound because the two shapes need not have equal counts. A triangle peaking
    // at 0.5 already takes three points: start, peak and end.
    WithValue(std::string(kLinear) + shape + "; b",
              [&](VALUE v) { EXPECT_GE(NativeOf<LinearGradientBrush>(v)->GetBlendCount(), 3) << shape; });
    WithValue(std::string(kPath) + shape + "; b",
              [&](VALUE v) { EXPECT_GE(NativeOf<PathGradientBrush>(v)->GetBlendCount(), 3) << shape; });
  }
}

// The starting centre point is the mean of the corners: ((0 + 4 + 2) / 3, (0 + 0 + 3) / 3) = (2,
// 1). Rows that don't move the centre expect that value. Non-numbers given to setCenterPoint read
// as 0, so ('x', nil) moves it to the origin and is not ignored, unlike a non-colour given to
// setCenterColor.
TEST_F(RubyBrush, PathGradientColoursAndPoints) {
  WithValue("PathGradientBrush.new([[0, 0], [4, 0], [2, 3]])", [](VALUE v) {
    auto* b = NativeOf<PathGradientBrush>(v);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPointCount(), 3);
    EXPECT_EQ(b->GetWrapMode(), WrapModeClamp);
  });
  // Each row lists the full state expected after its calls, so a setter that disturbed one of the
  // other properties would fail here too.
  struct ColourCase {
    const char* calls;
    std::vector<ARGB> surround;  // the first colours read back (one white until set)
    ARGB centre;
    PointF centrePoint;
  };
  // The colours of a path brush nobody has set: white around the rim, black at the centre.
  constexpr ARGB kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
  const ColourCase cases[] = {
      // More colours than points: nothing changes. Non-colours are skipped before counting.
      {"b.setSurroundColors([Color.new(1, 1, 1)] * 4)", {kWhite}, kBlack, PointF(2, 1)},
      {"b.setSurroundColors([Color.new(1, 1, 1), 5, Color.new(2, 2, 2), nil, Color.new(3, 3, 3)])",
       {0xFF010101, 0xFF020202, 0xFF030303}, kBlack, PointF(2, 1)},
      {"b.setSurroundColors([Color.new(1, 1, 1), Color.new(2, 2, 2)])", {0xFF010101, 0xFF020202}, kBlack, PointF(2, 1)},
      {"b.setSurroundColors([5]); b.setSurroundColors(Color.new(1, 1, 1))", {kWhite}, kBlack, PointF(2, 1)},
      {"b.setCenterColor(Color.new(10, 20, 30)); b.setCenterColor(5)", {kWhite}, 0xFF0A141E, PointF(2, 1)},
      {"b.setCenterPoint(1, 2.5)", {kWhite}, kBlack, PointF(1, 2.5f)},
      {"b.setCenterPoint('x', nil)", {kWhite}, kBlack, PointF(0, 0)},
  };
  for (const ColourCase& c : cases) {
    WithValue(std::string("b = PathGradientBrush.new([[0, 0], [4, 0], [2, 3]]); ") + c.calls + "; b", [&](VALUE v) {
      auto* b = NativeOf<PathGradientBrush>(v);
      ASSERT_NE(b, nullptr);
      Color surround[3];
      // Goes in as the room in the array and comes back as the number of colours read. GDI+ wants
      // room for one colour per point, hence three for the triangle.
      INT count = 3;
      ASSERT_EQ(b->GetSurroundColors(surround, &count), Ok) << c.calls;
      // Guards the loop below, which compares just the leading colours. After two colours are set
      // on three points, a count above two is accepted and the third colour is left unchecked.
      ASSERT_GE(count, static_cast<INT>(c.surround.size())) << c.calls;
      for (size_t i = 0; i < c.surround.size(); ++i) EXPECT_EQ(surround[i].GetValue(), c.surround[i]) << c.calls << " " << i;
      Color centre;
      b->GetCenterColor(&centre);
      EXPECT_EQ(centre.GetValue(), c.centre) << c.calls;
      PointF point;
      b->GetCenterPoint(&point);
      EXPECT_FLOAT_EQ(point.X, c.centrePoint.X) << c.calls;
      EXPECT_FLOAT_EQ(point.Y, c.centrePoint.Y) << c.calls;
    });
  }
}

// Reads the mode through the base class, so one helper serves the three gradient and texture kinds
// without a cast. It returns void because ASSERT_NE needs that.
void ExpectWrap(VALUE brush, WrapMode expected, const char* word) {
  const Brush* b = RubyBrushNative(brush);
  ASSERT_NE(b, nullptr) << word;
  EXPECT_EQ(b->GetWrapMode(), expected) << word;
}

// Words match in any letter case, and a number is matched like its digits: 1 is flipx, 2 flipy, 4
// clamp. An empty text, nil or 'notile' gives Tile on linear and texture brushes and Clamp on path
// brushes. Spaces aren't trimmed, so ' clamp' is an unknown word and falls back to Tile. A linear
// brush knows two results, TileFlipX for 'flip', 'flipx', 'flipxy' and 1, and Tile for the
// remaining words here, 'flipy' and 'clamp' among them.
TEST_F(RubyBrush, WrapWords) {
  struct WrapCase {
    const char* word;
    WrapMode linear, path, texture;
  };
  const WrapCase cases[] = {
      {"''", WrapModeTile, WrapModeClamp, WrapModeTile},
      {"nil", WrapModeTile, WrapModeClamp, WrapModeTile},
      {"'notile'", WrapModeTile, WrapModeClamp, WrapModeTile},
      {"'FLIPX'", WrapModeTileFlipX, WrapModeTileFlipX, WrapModeTileFlipX},
      {"1", WrapModeTileFlipX, WrapModeTileFlipX, WrapModeTileFlipX},
      {"'flip'", WrapModeTileFlipX, WrapModeTile, WrapModeTile},
      {"'FlipXY'", WrapModeTileFlipX, WrapModeTileFlipXY, WrapModeTileFlipXY},
      {"'flipy'", WrapModeTile, WrapModeTileFlipY, WrapModeTileFlipY},
      {"'2'", WrapModeTile, WrapModeTileFlipY, WrapModeTileFlipY},
      {":clamp", WrapModeTile, WrapModeClamp, WrapModeClamp},
      {"4", WrapModeTile, WrapModeClamp, WrapModeClamp},
      {"'tile'", WrapModeTile, WrapModeTile, WrapModeTile},
      {"' clamp'", WrapModeTile, WrapModeTile, WrapModeTile},
  };
  for (const WrapCase& c : cases) {
    // Each brush first set to another mode, so that the word's own result shows.
    WithValue(std::string("b = LinearGradientBrush.new([0, 0, 4, 4], Color.new, Color.new, 0, false); b.setWrapMode('flipy'); b.setWrapMode(") +
                  c.word + "); b",
              [&](VALUE v) { ExpectWrap(v, c.linear, c.word); });
    // A new path brush is already Clamp, so the row '' would pass even if the call did nothing.
    // After 'flipy' such a call would read back TileFlipY and fail.
    WithValue(std::string("b = PathGradientBrush.new([[0, 0], [4, 0], [2, 3]]); b.setWrapMode('flipy'); b.setWrapMode(") +
                  c.word + "); b",
              [&](VALUE v) { ExpectWrap(v, c.path, c.word); });
    WithValue(std::string("b = TextureBrush.new($quad); b.setWrapMode('flipy'); b.setWrapMode(") + c.word + "); b",
              [&](VALUE v) { ExpectWrap(v, c.texture, c.word); });
  }
}

// Style names match in any letter case, and anything unknown, nil included, becomes Horizontal.
// Numbers are matched as text against the style values: '6' is 05Percent and '52' SolidDiamond,
// but '53' lies past the last style and '06' is not the text of a number, so both fall back. The
// script words for diagonals differ from GDI+: 'DownwardDiagonal' is ForwardDiagonal and
// 'upwarddiagonal' BackwardDiagonal.
TEST_F(RubyBrush, HatchStylesAndColours) {
  struct HatchCase {
    const char* args;
    HatchStyle style;
    ARGB fore, back;
  };
  // A back value of 0 is fully transparent, the background of a brush that was given none. It is
  // also the result when the third argument is no colour or a fourth one follows.
  const HatchCase cases[] = {
      {"'wave', Color.new(255, 0, 0)", HatchStyleWave, 0xFFFF0000, 0x00000000},
      {"'wave', Color.new(255, 0, 0), Color.new(0, 0, 255)", HatchStyleWave, 0xFFFF0000, 0xFF0000FF},
      // The background counts only as the third of exactly three arguments.
      {"'wave', Color.new(255, 0, 0), Color.new(0, 0, 255), Color.new(0, 255, 0)", HatchStyleWave, 0xFFFF0000, 0},
      {"'wave', Color.new(255, 0, 0), 5", HatchStyleWave, 0xFFFF0000, 0},
      {"'HORIZONTAL', Color.new(1, 2, 3)", HatchStyleHorizontal, 0xFF010203, 0},
      {"'nonsense', Color.new(1, 2, 3)", HatchStyleHorizontal, 0xFF010203, 0},
      {"nil, Color.new(1, 2, 3)", HatchStyleHorizontal, 0xFF010203, 0},
      {"'vertical', Color.new", HatchStyleVertical, 0xFF000000, 0},
      {"'DownwardDiagonal', Color.new", HatchStyleForwardDiagonal, 0xFF000000, 0},
      {"'upwarddiagonal', Color.new", HatchStyleBackwardDiagonal, 0xFF000000, 0},
      {"'05percent', Color.new", HatchStyle05Percent, 0xFF000000, 0},
      {"'6', Color.new", HatchStyle05Percent, 0xFF000000, 0},
      {"37, Color.new", HatchStyleWave, 0xFF000000, 0},
      {"'sphere', Color.new", HatchStyleSphere, 0xFF000000, 0},
      {"'SolidDiamond', Color.new", HatchStyleSolidDiamond, 0xFF000000, 0},
      {"'52', Color.new", HatchStyleSolidDiamond, 0xFF000000, 0},
      {"'53', Color.new", HatchStyleHorizontal, 0xFF000000, 0},
      {"'06', Color.new", HatchStyleHorizontal, 0xFF000000, 0},
      {"'LargeCheckerBoard', Color.new", HatchStyleLargeCheckerBoard, 0xFF000000, 0},
  };
  for (const HatchCase& c : cases) {
    WithValue(std::string("HatchBrush.new(") + c.args + ")", [&](VALUE v) {
      auto* b = NativeOf<HatchBrush>(v);
      ASSERT_NE(b, nullptr) << c.args;
      EXPECT_EQ(b->GetHatchStyle(), c.style) << c.args;
      Color fore, back;
      b->GetForegroundColor(&fore);
      b->GetBackgroundColor(&back);
      EXPECT_EQ(fore.GetValue(), c.fore) << c.args;
      EXPECT_EQ(back.GetValue(), c.back) << c.args;
    });
  }
}

// Trace of the elements: rotation is wiped by the reset, scale (2, 3) gives {2, 0, 0, 3, 0, 0},
// and the prepended translation (1, 2) adds 1 * 2 and 2 * 3 as the offset, {2, 0, 0, 3, 2, 6}. The
// last scale takes 'x' as 0 and clears the first row alone. Were the steps appended, the offset
// would be (1, 2) before that scale and its x would then drop to 0.
TEST_F(RubyBrush, TransformsPrependToTheBrush) {
  // Scale, then translate, both prepended: the translation is scaled too.
  for (const char* make : {"LinearGradientBrush.new([0, 0, 4, 4], Color.new, Color.new, 0, false)",
                           "PathGradientBrush.new([[0, 0], [4, 0], [2, 3]])", "TextureBrush.new($quad)"}) {
    WithValue(std::string("b = ") + make + "; b.rotateTransform(30); b.resetTransform; b.scaleTransform(2, 3); " +
                  "b.translateTransform(1, 2); b.scaleTransform('x', 1); b",
              [&](VALUE v) {
                Brush* b = RubyBrushNative(v);
                ASSERT_NE(b, nullptr) << make;
                Matrix m;
                ASSERT_EQ(b->GetTransform(&m), Ok) << make;
                REAL e[6];
                m.GetElements(e);
                // The last scale by ('x', 1) zeroes the x column.
                const REAL expected[6] = {0, 0, 0, 3, 2, 6};
                for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(e[i], expected[i]) << make << " element " << i;
              });
  }
}

// ---- fills painted through the platform layer ----

class RubyBrushPixels : public RubyBrush {
 protected:
  // Paints value's draw style at the grid step into a fresh transparent bitmap over the rectangle.
  Bitmap* Paint(const std::string& name, const std::string& code, float gridStep, int size, ARGB paper = 0) {
    // With the default paper of 0, a pixel the brush leaves uncovered reads back as transparent
    // black, which the tests use to tell it from painted ones.
    Bitmap* bitmap = m_case.NewBitmap(name, size, size, paper);
    WithValue(code, [&](VALUE v) {
      // The style and the Graphics live inside the lambda, so drawing is over before a test reads
      // a pixel.
      ScaledDrawStyle style;
      MakeScaledDrawStyle(v, gridStep, style);
      // Leaves the lambda only: Paint still returns the bitmap, unpainted, and the pixel checks of
      // the caller then run on bare paper.
      ASSERT_NE(style.brush, nullptr) << code;
      Graphics g(bitmap);
      EXPECT_EQ(g.FillRectangle(style.brush, 0.0f, 0.0f, static_cast<REAL>(size), static_cast<REAL>(size)), Ok);
    });
    return bitmap;
  }

  // Pixels that are neither white nor transparent.
  static int TintedPixels(Bitmap* b) {
    int count = 0;
    for (int y = 0; y < static_cast<int>(b->GetHeight()); ++y)
      for (int x = 0; x < static_cast<int>(b->GetWidth()); ++x) {
        const ARGB p = b->GetPixel(x, y).GetValue();
        // A gradient pixel that is even slightly red counts, so the total follows the area of the
        // shape rather than its exact shades.
        if (p != 0xFFFFFFFF && p != 0) ++count;
      }
    return count;
  }

  // Belongs to the fixture object, which gtest makes anew for each test. The tests hold several
  // bitmaps from it at once and delete none.
  twtest::DrawingCase m_case;
};

TEST_F(RubyBrushPixels, SolidFillBlendsItsAlpha) {
  // 128/255 of (16, 32, 48) over white: 255 - (255 - c) * 128 / 255.
  Bitmap* b = Paint("solid", "Brush.new(Color.new(128, 16, 32, 48))", 8, 4, 0xFFFFFFFF);
  // For red, 255 - 239 * 128 / 255 is about 135, or 0x87; green comes to 143 and blue to 151. The
  // tolerance of 1 leaves room for rounding in the blend.
  EXPECT_PIXEL_NEAR(b, 1, 1, 0xFF878F97, 1);
}

TEST_F(RubyBrushPixels, HatchOnTransparentBlack) {
  for (bool withBack : {false, true}) {
    SCOPED_TRACE(withBack);
    Bitmap* b = Paint(withBack ? "hatchback" : "hatch",
                      withBack ? "HatchBrush.new('cross', Color.new(255, 0, 0), Color.new(0, 0, 255))"
                               : "HatchBrush.new('cross', Color.new(255, 0, 0))",
                      16, 16);
    int ink = 0, paper = 0, other = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // A hatch paints either its foreground or its background and blends neither, so each pixel
        // must equal one of two exact values. Without a background colour the second value is the
        // bitmap's own transparent 0.
        const ARGB p = b->GetPixel(x, y).GetValue();
        if (p == 0xFFFF0000) ++ink;
        else if (p == (withBack ? 0xFF0000FFu : 0u)) ++paper;
        else ++other;
      }
    EXPECT_GT(ink, 0);
    // The lines of a cross hatch are thin and cover less than half of the square. Swapped
    // foreground and background colours would turn this comparison round.
    EXPECT_GT(paper, ink);
    EXPECT_EQ(other, 0);
  }
}

TEST_F(RubyBrushPixels, PathGradientIsInGridUnits) {
  // The triangle (0, 0), (4, 0), (2, 3) in grid units, red at its centre (2, 1), white at its rim:
  // at grid step 16 it is twice as wide and high as at 8, so four times the tinted pixels.
  const std::string code = "b = PathGradientBrush.new([[0, 0], [4, 0], [2, 3]]); b.setCenterColor(Color.new(255, 0, 0)); b";
  Bitmap* at8 = Paint("path8", code, 8, 80);
  Bitmap* at16 = Paint("path16", code, 16, 80);
  // The centre (2, 1) lands on pixel (16, 8) at step 8 and on (32, 16) at step 16. The red fades
  // from there in every direction, so the tolerance is wide. At step 8, pixel (32, 16) is grid
  // point (4, 2), where the triangle spans x from 4/3 to 8/3 only.
  EXPECT_PIXEL_NEAR(at8, 16, 8, 0xFFFF0000, 48);
  EXPECT_PIXEL_NEAR(at16, 32, 16, 0xFFFF0000, 48);
  EXPECT_PIXEL_NEAR(at8, 32, 16, 0xFFFFFFFF, 0);  // outside the triangle at 8, its centre at 16
  const double tinted8 = TintedPixels(at8), tinted16 = TintedPixels(at16);
  // Keeps the ratio below meaningful: a count near zero would make it jump or divide by zero. The
  // triangle covers 6 grid units, about 384 pixels at step 8 and 1536 at step 16, and both fit
  // into 80 x 80.
  EXPECT_GT(tinted8, 100);
  EXPECT_NEAR(tinted16 / tinted8, 4.0, 0.5);
}

TEST_F(RubyBrushPixels, TexturePixelsFollowTheZoom) {
  // At grid step 8 one texel is one pixel; at 16, two.
  Bitmap* at8 = Paint("texture8", "TextureBrush.new($quad)", 8, 8);
  EXPECT_PIXEL_NEAR(at8, 0, 0, 0xFFFF0000, 0);
  EXPECT_PIXEL_NEAR(at8, 1, 0, 0xFF00FF00, 0);
  // The picture repeats every 2 pixels, so x = 2 is column 0 again and y = 1 the lower row: blue.
  EXPECT_PIXEL_NEAR(at8, 2, 1, 0xFF0000FF, 0);
  // Scaled texels are filtered: each 2 x 2 block is even, and its colour leads.
  Bitmap* at16 = Paint("texture16", "TextureBrush.new($quad)", 16, 8);
  // Names the strongest channel of a pixel. The comparisons are strict, so a tie between green and
  // blue, as in black, comes out as 'b'; the black texel is therefore left out of the samples.
  auto lead = [&](int x, int y) {
    const Color c = at16->GetPixel(x, y);
    return c.GetR() > c.GetG() && c.GetR() > c.GetB() ? 'r' : c.GetG() > c.GetB() ? 'g' : 'b';
  };
  // Two samples each from the red, green and blue blocks, then (4, 4), which is one full tile of 4
  // pixels further on and so red again.
  EXPECT_EQ(std::string({lead(0, 0), lead(1, 1), lead(2, 0), lead(3, 1), lead(0, 2), lead(1, 3), lead(4, 4)}), "rrggbbr");
  EXPECT_EQ(at16->GetPixel(0, 0).GetValue(), at16->GetPixel(1, 1).GetValue());
  // The brush keeps its own copy of the picture: its Bitmap may go.
  ASSERT_TRUE(RunOnRuby([] { rb_gv_set("$gone", NewQuadBitmap()); }));
  // Clearing $gone and forcing a collection removes the script's last reference to the Bitmap
  // before the brush is used. Pixel (1, 1) is the black texel, opaque 0xFF000000, which differs
  // from the 0 of an unpainted bitmap.
  Bitmap* later = Paint("textureLater", "t = TextureBrush.new($gone); $gone = nil; GC.start; t", 8, 4);
  EXPECT_PIXEL_NEAR(later, 1, 1, 0xFF000000, 0);
}

}  // namespace rubybrushtest
