// Pen, Font, StringFormat and Bitmap outputs of the Ruby component: an object of exactly that
// class pulls as a copy of its native object that stays valid until the output's next pull, even
// when the script drops the object and the collector runs; anything else pulls null.
#include <gtest/gtest.h>

#include "catalogue/ConnectorDataType.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyBitmap.h"
#include "tests/ruby/RubyEditTestKit.h"
#include "tests/support/DrawingTestSupport.h"

using namespace rubyedit;

namespace rubyviewoutputpulltest {

class RubyViewOutputPullTest : public RubyEditTest {};

TEST_F(RubyViewOutputPullTest, DrawingObjectsPullAsCopiesByExactClass) {
  twtest::UseTestFonts();
  SRecord r;
  r.outs = {{CT_Pen, "pen"}, {CT_Font, "font"}, {CT_StringFormat, "format"}, {CT_Bitmap, "bitmap"}, {CT_Pen, "other"}};
  CInstRubyEdit* c = Make(r);
  c->SetCodeText(
      "class MyPen < Pen; end\n"
      "@outs[0] = Pen.new(Color.new(255, 0, 0), 2.5)\n"
      "@outs[1] = Font.new('Arial', 3, 'bold')\n"
      "@outs[2] = StringFormat.new\n"
      "@outs[3] = nil\n"
      "@outs[4] = MyPen.new(Color.new(255, 0, 0), 1)\n");
  Gdiplus::Pen* pen = c->R2L_GetPen(0, 2.0f, 0);
  ASSERT_NE(pen, nullptr);
  EXPECT_FLOAT_EQ(pen->GetWidth(), 2.5f);  // as the script made it, whatever the scale asked
  Gdiplus::Font* font = c->R2L_GetFont(0, 1.0f, 1);
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(font->GetSize(), 3.0f);
  EXPECT_NE(c->R2L_GetStringFormat(0, 2), nullptr);
  EXPECT_EQ(c->R2L_GetBitmap(0, 3), nullptr);
  EXPECT_EQ(c->R2L_GetPen(0, 1.0f, 4), nullptr);  // a subclass is not a Pen
  // Asked of the wrong output type, or of an output holding another class: null.
  EXPECT_EQ(c->R2L_GetFont(0, 1.0f, 0), nullptr);
  EXPECT_EQ(c->R2L_GetPen(0, 1.0f, 1), nullptr);

  // The script changes and drops its objects; what was pulled stays whole until the next pull.
  Watch(c, "@outs[0].setWidth(9)\n@outs[0] = Color.new(1, 2, 3)\n@outs[1] = 'text'\nGC.start\nnil");
  EXPECT_FLOAT_EQ(pen->GetWidth(), 2.5f);
  EXPECT_FLOAT_EQ(font->GetSize(), 3.0f);
  EXPECT_EQ(c->R2L_GetPen(0, 1.0f, 0), nullptr);
  EXPECT_EQ(c->R2L_GetFont(0, 1.0f, 1), nullptr);
}

TEST_F(RubyViewOutputPullTest, BitmapOutputPullsACopyOfThePicture) {
  Gdiplus::Bitmap source(6, 4, Gdiplus::PixelFormat32bppARGB);
  source.SetPixel(2, 1, Gdiplus::Color(0xFF123456));
  SRecord r;
  r.outs = {{CT_Bitmap, "bitmap"}};
  CInstRubyEdit* c = Make(r);
  ASSERT_TRUE(rubytest::RunOnRuby([&] { rb_gv_set("$tw_picture", RubyBitmapFromNative(&source)); }));
  c->SetCodeText("@outs[0] = $tw_picture");
  Gdiplus::Bitmap* pulled = c->R2L_GetBitmap(0, 0);
  ASSERT_NE(pulled, nullptr);
  EXPECT_EQ(pulled->GetWidth(), 6u);
  EXPECT_EQ(pulled->GetHeight(), 4u);
  EXPECT_EQ(pulled->GetPixel(2, 1).GetValue(), 0xFF123456u);
  rubytest::RunOnRuby([] { rb_gv_set("$tw_picture", Qnil); });
}

}  // namespace rubyviewoutputpulltest
