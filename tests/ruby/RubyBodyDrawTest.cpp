// The Ruby component's body in the schematic drawn into bitmaps at scales 8 and 16: each zone in
// the theme's default colours (literal values, Enabled and Disabled), the pane without room
// (P = 0), a one-unit pane with its half-height label, a body of height 2, error over watch text,
// the separator before the watch table, a wide watch name, scroll arrows and the scroll thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/component/Inst.h"
#include "tests/ruby/RubyEditTestKit.h"
#include "tests/support/DrawingTestSupport.h"

using namespace rubyedit;

namespace rubybodydraw {

constexpr Gdiplus::ARGB kGround = 0xFF00FF00;  // the bitmap before drawing: no theme colour
// Theme defaults of the body (the entries' own values or those of the entries they name).
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;        // 424 code, 208 pane
constexpr Gdiplus::ARGB kRubyRed = 0xFF8C1E1E;      // 207: frame, splitter, button and grip fills
constexpr Gdiplus::ARGB kDisabledGrey = 0xFF808080; // 234: the same when halted
constexpr Gdiplus::ARGB kDisabledPane = 0xFFE6E6E6; // 235
constexpr Gdiplus::ARGB kLightGrey = 0xFFC8C8C8;    // 214 handle, 228 grip dots, 220 separator, 209, 261
constexpr Gdiplus::ARGB kStatusText = 0xFF202020;   // 217 (244 names it)
constexpr Gdiplus::ARGB kErrorRed = 0xFFDC0000;     // 218
constexpr Gdiplus::ARGB kBlue = 0xFF0000A0;         // 219 output text, 221 watch names
constexpr Gdiplus::ARGB kValueText = 0xFF202020;    // 223

struct SBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  void Add(int x, int y) {
    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    ++count;
  }
};

class RubyBodyDrawTest : public RubyEditTest {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    RubyEditTest::SetUp();
  }

  CInstRubyEdit* Body(float width, float height, float pane, int inputs = 1, int outputs = 1,
                      const std::string& code = "") {
    SRecord r;
    r.code = code;
    r.width = width;
    r.height = height;
    r.paneHeight = pane;
    r.ins.assign(static_cast<size_t>(inputs), SPin{CT_String, ""});
    r.outs.assign(static_cast<size_t>(outputs), SPin{CT_String, ""});
    return Make(r);
  }

  // The whole component drawn with its position at grid (1, 1) of the bitmap.
  Gdiplus::Bitmap* Paint(CInstRubyEdit* c, float s, const std::string& name) {
    m_s = s;
    Gdiplus::Bitmap* bitmap = drawing.NewBitmap(name + "-" + std::to_string(static_cast<int>(s)),
                                                static_cast<int>((c->GetWidth() + 5.0f) * s),
                                                static_cast<int>((c->GetHeight() + 3.0f) * s), kGround);
    Gdiplus::Graphics g(bitmap);
    c->Draw(&g, Gdiplus::PointF(1.0f, 1.0f), s, nullptr);
    return bitmap;
  }

  // The pixel at a grid point relative to the component.
  Gdiplus::ARGB At(Gdiplus::Bitmap* b, float x, float y) const {
    return b->GetPixel(static_cast<int>((1.0f + x) * m_s), static_cast<int>((1.0f + y) * m_s)).GetValue();
  }

  // The pixels near a colour inside a grid rectangle relative to the component.
  SBox Find(Gdiplus::Bitmap* b, Gdiplus::RectF zone, Gdiplus::ARGB colour, int tolerance = 24) const {
    SBox box;
    const int x0 = static_cast<int>((1.0f + zone.X) * m_s), y0 = static_cast<int>((1.0f + zone.Y) * m_s);
    const int x1 = static_cast<int>((1.0f + zone.X + zone.Width) * m_s);
    const int y1 = static_cast<int>((1.0f + zone.Y + zone.Height) * m_s);
    for (int y = std::max(0, y0); y < std::min<int>(y1, static_cast<int>(b->GetHeight())); ++y)
      for (int x = std::max(0, x0); x < std::min<int>(x1, static_cast<int>(b->GetWidth())); ++x)
        if (twtest::ColorNear(b->GetPixel(x, y).GetValue(), colour, tolerance)) box.Add(x, y);
    return box;
  }

  twtest::DrawingCase drawing;
  float m_s = 8.0f;
};

struct SProbe {
  const char* zone;
  float x, y;  // grid units relative to the component
  Gdiplus::ARGB running, halted;
  bool fine;  // needs scale 16 (grip dots one pixel wide at 8)
};

TEST_F(RubyBodyDrawTest, ZonesTakeTheThemeColoursRunningAndHalted) {
  // W 20, H 18, one input and one output: C 2, P 6, T 12.5, B 2.
  const SProbe probes[] = {
      {"code area", 5.0f, 5.0f, kWhite, kWhite, false},
      {"frame left of the code", 0.5f, 6.0f, kRubyRed, kDisabledGrey, false},
      {"splitter", 2.0f, 12.25f, kRubyRed, kDisabledGrey, false},
      {"splitter handle", 10.25f, 12.25f, kLightGrey, kLightGrey, true},
      {"pane", 2.0f, 17.5f, kWhite, kDisabledPane, false},
      {"ON/OFF button", 20.8f, 16.2f, kRubyRed, kDisabledGrey, false},
      {"snippets button", 18.05f, 0.1f, kRubyRed, kDisabledGrey, false},
      {"input grip", -0.125f, 2.625f, kRubyRed, kDisabledGrey, true},
      {"input grip dot", -0.25f, 2.5f, kLightGrey, kLightGrey, true},
      {"output grip", 21.875f, 2.625f, kRubyRed, kDisabledGrey, true},
  };
  for (const bool halted : {false, true}) {
    CInstRubyEdit* c = Body(20, 18, 6);
    c->SetHalted(halted, false);
    EXPECT_TRUE(c->GetErrorText().IsEmpty());  // switched off by hand: no message
    for (const float s : {8.0f, 16.0f}) {
      Gdiplus::Bitmap* b = Paint(c, s, halted ? "halted" : "running");
      for (const SProbe& p : probes) {
        if (p.fine && s < 16.0f) continue;
        const Gdiplus::ARGB expected = halted ? p.halted : p.running;
        EXPECT_TRUE(twtest::ColorNear(At(b, p.x, p.y), expected, 8))
            << p.zone << " at scale " << s << (halted ? " halted: " : ": ") << twtest::ColorText(At(b, p.x, p.y));
      }
    }
  }
}

TEST_F(RubyBodyDrawTest, StatusTextAndButtonLabelFollowTheHaltedState) {
  CInstRubyEdit* c = Body(24, 18, 6);
  const Gdiplus::RectF pane(1, 12.5f, 24, 5.5f), button(23.0f, 16.1f, 1.9f, 1.8f);  // right of the arc
  SBox status[2], label[2];
  for (const bool halted : {false, true}) {
    c->SetHalted(halted, false);
    Gdiplus::Bitmap* b = Paint(c, 16, halted ? "off" : "on");
    status[halted] = Find(b, pane, kStatusText, 16);
    label[halted] = Find(b, button, kWhite, 16);
  }
  // "Ruby Interpreter OFF" is wider than "No Errors Found"; "OFF" than "ON"; both centred.
  ASSERT_GT(status[0].count, 0);
  EXPECT_GT(status[1].right - status[1].left, status[0].right - status[0].left + 16);
  EXPECT_NEAR((status[0].left + status[0].right) / 2.0, (1 + 13) * 16, 16);
  ASSERT_GT(label[0].count, 0);
  EXPECT_GT(label[1].right, label[0].right);
}

TEST_F(RubyBodyDrawTest, PaneWithoutRoomAndALowBodyDrawOnlyCode) {
  // 14 inputs: C = 28 = H, so P = 0: the code fills the body; no splitter, button or grips.
  CInstRubyEdit* full = Body(20, 28, 6, 14, 1);
  EXPECT_EQ(full->GetPaneHeight(), 0.0f);
  for (const float s : {8.0f, 16.0f}) {
    Gdiplus::Bitmap* b = Paint(full, s, "no-pane");
    EXPECT_PIXEL_NEAR(b, static_cast<int>(21.8f * s), static_cast<int>(28.8f * s), kWhite, 8);  // where B would be
    EXPECT_PIXEL_NEAR(b, static_cast<int>(3.0f * s), static_cast<int>(28.8f * s), kWhite, 8);   // where P would be
    EXPECT_EQ(Find(b, Gdiplus::RectF(-0.5f, 28.6f, 1.1f, 0.6f), kRubyRed, 8).count, 0);          // no input grip
  }
  // Height 2: no snippets button and no scroll arrows, although the code has lines below.
  CInstRubyEdit* low = Body(20, 2, 6, 0, 0, "a = 1\r\nb = 2\r\nc = 3\r\nd = 4");
  for (const float s : {8.0f, 16.0f}) {
    Gdiplus::Bitmap* b = Paint(low, s, "low");
    EXPECT_TRUE(twtest::ColorNear(At(b, 18.05f, 0.1f), kWhite, 8)) << twtest::ColorText(At(b, 18.05f, 0.1f));
    EXPECT_EQ(Find(b, Gdiplus::RectF(19.7f, 0.0f, 0.8f, 2.0f), kLightGrey, 8).count, 0);
  }
}

TEST_F(RubyBodyDrawTest, AOneUnitPaneHasAHalfUnitButtonAndLabel) {
  for (const float s : {8.0f, 16.0f}) {
    SBox label[2];
    for (const float pane : {1.0f, 6.0f}) {
      CInstRubyEdit* c = Body(20, 18, pane);
      const float b = std::min(pane - 0.5f, 2.0f);
      Gdiplus::Bitmap* bitmap = Paint(c, s, pane == 1.0f ? "pane1" : "pane6");
      EXPECT_TRUE(twtest::ColorNear(At(bitmap, 20.8f, 18.0f - b + 0.1f), kRubyRed, 8)) << s << " " << pane;
      EXPECT_TRUE(twtest::ColorNear(At(bitmap, 20.8f, 18.0f - b - 0.6f), kWhite, 8)) << s << " " << pane;
      label[pane == 6.0f] = Find(bitmap, Gdiplus::RectF(19.2f, 18.0f - b, 1.6f, b), kWhite, 16);  // right of the arc
    }
    // The label's size follows the button: 0.5 s for P = 1, 1.1 s for P = 6 (glyphs of a 4-pixel
    // font are too faint to find at scale 8).
    if (s < 16.0f) continue;
    ASSERT_GT(label[0].count, 0) << s;
    EXPECT_LE(label[0].bottom - label[0].top + 1, 0.5f * s) << s;
    EXPECT_GT(label[1].bottom - label[1].top + 1, 0.5f * s) << s;
  }
}

TEST_F(RubyBodyDrawTest, ErrorTextHidesTheWatchTextAndASeparatorLeadsToTheTable) {
  CInstRubyEdit* c = Body(24, 24, 12);
  const Gdiplus::RectF pane(1, 12.5f, 24, 11.5f);
  c->SetWatchText("12345");
  c->SetErrorText("Line 3: boom", 2);
  for (const float s : {8.0f, 16.0f}) {
    Gdiplus::Bitmap* b = Paint(c, s, "error-over-watch");
    EXPECT_GT(Find(b, pane, kErrorRed).count, 0) << s;
    EXPECT_EQ(Find(b, pane, kBlue, 40).count, 0) << s;
  }
  c->SetWatch("", "42");  // shown as "Quick Watch"
  for (const float s : {8.0f, 16.0f}) {
    Gdiplus::Bitmap* b = Paint(c, s, "separator");
    const SBox error = Find(b, pane, kErrorRed), names = Find(b, pane, kBlue, 40);
    ASSERT_GT(names.count, 0) << s;
    // One pixel row holds the separator across the text width, between error and table.
    int row = -1;
    for (int y = error.bottom; y < names.top && row < 0; ++y) {
      int run = 0;
      for (int x = static_cast<int>(1.25f * s + s); x < static_cast<int>((24.75f + 1.0f) * s); ++x)
        run += twtest::ColorNear(b->GetPixel(x, y).GetValue(), kLightGrey, 8);
      if (run > 22 * s) row = y;
    }
    EXPECT_GE(row, 0) << "no separator at scale " << s;
  }
}

TEST_F(RubyBodyDrawTest, AWideWatchNamePutsItsValueOnTheNextLine) {
  for (const float s : {8.0f, 16.0f}) {
    SBox name[2], value[2];
    for (const bool wide : {false, true}) {
      CInstRubyEdit* c = Body(30, 24, 12);
      c->SetWatch(wide ? "a_rather_long_watch_label" : "n", "7777");
      Gdiplus::Bitmap* b = Paint(c, s, wide ? "wide-name" : "short-name");
      const Gdiplus::RectF pane(1, 12.5f, 30, 11.5f);
      name[wide] = Find(b, pane, kBlue, 16);
      value[wide] = Find(b, pane, kValueText, 48);
      ASSERT_GT(name[wide].count, 0);
      ASSERT_GT(value[wide].count, 0);
    }
    const float left = (1.0f + 1.0f + 0.25f) * s;  // the pane's text left
    // Short: the value stands right of the name on its line.
    EXPECT_GT(value[0].left, name[0].right) << s;
    EXPECT_LT(value[0].top, name[0].bottom) << s;
    // Wide (over 10 units): the value starts at the left, below the name.
    EXPECT_GT(name[1].right - name[1].left, 10.0f * s) << s;
    EXPECT_LT(value[1].left, left + 1.5f * s) << s;
    EXPECT_GT(value[1].top, name[1].bottom) << s;
  }
}

TEST_F(RubyBodyDrawTest, ScrollArrowsAndTheThumbShowWhatLiesOutOfView) {
  std::string code;
  for (int k = 0; k < 20; ++k) code += "x = " + std::to_string(k) + "\r\n";
  CInstRubyEdit* c = Body(20, 18, 6, 1, 1, code);
  // Down arrow below the code area's right edge (apex 1.3 - 0.8 units above the splitter).
  const float downX = 20.1f, downY = 12.0f - 1.3f + 0.3f, upY = 0.5f + 0.6f;
  Gdiplus::Bitmap* b = Paint(c, 16, "arrows-top");
  EXPECT_TRUE(twtest::ColorNear(At(b, downX, downY), kLightGrey, 8)) << twtest::ColorText(At(b, downX, downY));
  EXPECT_TRUE(twtest::ColorNear(At(b, downX, upY), kWhite, 8));
  CMultiLineStateData scrolled;
  scrolled.text = code.c_str();
  scrolled.topLine = 17;  // the last of the 21 lines (the last one empty) in view
  c->SetStateData(&scrolled);
  b = Paint(c, 16, "arrows-scrolled");
  EXPECT_TRUE(twtest::ColorNear(At(b, downX, upY), kLightGrey, 8)) << twtest::ColorText(At(b, downX, upY));
  EXPECT_TRUE(twtest::ColorNear(At(b, downX, downY), kWhite, 8));

  // A pane whose text is taller than the pane gets a thumb at its right edge.
  std::string lines;
  for (int k = 0; k < 12; ++k) lines += "line " + std::to_string(k) + "\n";
  c->SetErrorText(lines.c_str(), 0);
  for (const float s : {8.0f, 16.0f}) {
    b = Paint(c, s, "thumb");
    EXPECT_GT(c->GetBodyMouseState().content, c->GetPaneHeight());
    const Gdiplus::RectF thumb = c->GetBodyGeometry().ScrollThumb();
    EXPECT_TRUE(twtest::ColorNear(At(b, thumb.X + 0.5f, thumb.Y + 0.5f), kLightGrey, 8))
        << s << " " << twtest::ColorText(At(b, thumb.X + 0.5f, thumb.Y + 0.5f));
  }
}

}  // namespace rubybodydraw
