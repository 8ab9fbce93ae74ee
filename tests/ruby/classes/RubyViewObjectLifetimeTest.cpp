// 10,000 objects of every drawing class made, drawn with and collected: every native object goes
// with its script object (the sanitizer pass reports anything left behind), and drawing still
// works afterwards.
#include <gtest/gtest.h>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyBitmap.h"
#include "ruby/classes/RubyView.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/DrawingTestSupport.h"

using namespace rubytest;

namespace rubyviewobjectlifetimetest {

// The globals carry the native objects into the script and act as GC roots, so the tile and view
// survive each collection until they are set to nil at the end.
TEST(RubyViewObjectLifetimeTest, TenThousandOfEveryClassAreCollected) {
  twtest::UseTestFonts();
  StartRuby();
  Gdiplus::Bitmap tile(4, 4, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Bitmap target(64, 64, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&target);
  RubyViewData data;
  data.graphics = &g;
  ASSERT_TRUE(RunOnRuby([&] {
    rb_gv_set("$tw_tile", RubyBitmapFromNative(&tile));
    rb_gv_set("$tw_view", RubyViewFromData(data));
  }));
  // `i % 256` keeps the red channel in 0..255 and `i % 53` stays within GDI+'s hatch styles 0..52.
  // Text is drawn on every tenth pass only, 1,000 times in all.
  const std::string made = EvalInspect(
      "v = $tw_view\n"
      "count = 0\n"
      "10_000.times do |i|\n"
      "  c = Color.new(i % 256, 0, 0)\n"
      "  path = GraphicsPath.new\n  path.addRectangle([0, 0, 2, 2])\n"
      "  styles = [Pen.new(c, 0.5), Brush.new(c), HatchBrush.new(i % 53, c),\n"
      "            LinearGradientBrush.new([0, 0, 4, 4], c, Color.new(0, 0, 255), 45, false),\n"
      "            PathGradientBrush.new([[0, 0], [4, 0], [2, 3]]), TextureBrush.new($tw_tile)]\n"
      "  styles.each { |s| v.drawPath(path, s) }\n"
      "  CustomLineCap.new(nil, path, 0)\n"
      "  v.drawBitmap($tw_tile.dup, [0, 0])\n"
      "  v.drawString('x', Font.new('Arial', 1, 'regular'), StringFormat.new, [0, 0, 4, 4], c) if i % 10 == 0\n"
      "  count += styles.size + 5\n"
      "end\n"
      "GC.start\n"
      "count");
  // Six styles plus 5 add 11 per pass, and 10,000 passes give 110000, so an exception partway
  // through would not yield this value.
  EXPECT_EQ(made, "110000");
  EXPECT_EQ(EvalInspect("GC.start\nv = $tw_view\nv.drawRectangle(Brush.new(Color.new(0, 160, 0)), [0, 0, 2, 2])"),
            "nil");
  // Green 160 is 0xA0, so the opaque brush leaves 0xFF00A000 at a pixel inside the rectangle.
  EXPECT_EQ(target.GetPixel(8, 8).GetValue(), 0xFF00A000u);
  // The view is still reachable through `$tw_view`, so it is detached before the local `g` is
  // destroyed.
  RubyViewClearGraphics(&g);
  // Dropping both roots first lets the final collection reclaim the tile and view.
  RunOnRuby([] {
    rb_gv_set("$tw_tile", Qnil);
    rb_gv_set("$tw_view", Qnil);
    rb_gc_start();
  });
}

}  // namespace rubyviewobjectlifetimetest
