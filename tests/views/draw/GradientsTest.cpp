// Gradient fills by their shape words, the radial centre, the smoothing settings for the chain
// behind the smoothing component, and the background colour with its three-byte record.
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstBackgroundColor.h"
#include "views/draw/InstDrawGradients.h"

namespace {

TEST_F(ViewsTest, GradientShapeWordsPickEllipseOrBox) {
  // (type, shape word, corner filled?) over the box (8, 8, 16, 8) at scale 8; a corner of the
  // box is filled only when the box is, the centre always.
  const struct {
    int type;
    const char* shape;
    bool box;
  } cases[] = {
      {446, "Ellipse", false}, {446, "", true},  {446, "rect", true},
      {447, "", false},        {447, "RECT", true}, {447, "ellipse", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " '" + c.shape + "'");
    CInst* fill = Below(c.type);
    FeedArea(fill, 1, {8, 8, 16, 8});
    FeedString(fill, 2, c.shape);
    FeedColour(fill, 3, 0xFF0000FFu);
    FeedColour(fill, 4, 0xFF00FF00u);
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Paint(drawing, "gradient", 8.0f);
    EXPECT_NE(b->GetPixel(128, 96).GetValue(), kOpaqueWhite);
    EXPECT_EQ(b->GetPixel(65, 65).GetValue() != kOpaqueWhite, c.box);
    EXPECT_PIXEL_NEAR(b, 63, 63, kOpaqueWhite, 0);  // nothing outside the box
    fill->DetachLinks();
  }
}

TEST_F(ViewsTest, LinearGradientRunsFromStartToEndAtItsAngle) {
  CInst* fill = Below(446);
  FeedArea(fill, 1, {0, 0, 40, 10});
  FeedColour(fill, 3, 0xFFFF0000u);
  FeedColour(fill, 4, 0xFF0000FFu);
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "linear", 8.0f);
  EXPECT_PIXEL_NEAR(b, 2, 40, 0xFFFF0000u, 16);    // start colour at the left end
  EXPECT_PIXEL_NEAR(b, 317, 40, 0xFF0000FFu, 16);  // end colour at the right end
  // At 90 degrees the gradient runs downwards.
  FeedFloat(fill, 5, 90.0f);
  b = Paint(drawing, "linear-90", 8.0f);
  EXPECT_PIXEL_NEAR(b, 160, 2, 0xFFFF0000u, 16);
  EXPECT_PIXEL_NEAR(b, 160, 77, 0xFF0000FFu, 16);
}

TEST_F(ViewsTest, RadialGradientCentreFollowsItsLinkedInputs) {
  // Only centre y linked: the centre is (0 * scale - originX, y * scale - originY).
  CInst* fill = Below(447);
  FeedArea(fill, 1, {0, 0, 40, 30});
  FeedString(fill, 2, "rect");
  FeedColour(fill, 3, 0xFFFF0000u);
  FeedColour(fill, 4, 0xFF0000FFu);
  FeedFloat(fill, 6, 15.0f);
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "radial", 8.0f);
  // Nearer the centre at the left edge the colour is redder than at the right edge.
  EXPECT_GT(b->GetPixel(2, 120).GetR(), b->GetPixel(300, 120).GetR());
  EXPECT_GT(b->GetPixel(2, 120).GetR(), 128);
}

TEST_F(ViewsTest, SmoothingHoldsForTheChainBehindItOnly) {
  struct Case {
    bool smooth;
    int clearType;  // -1 unlinked
    Gdiplus::SmoothingMode smoothing;
    Gdiplus::TextRenderingHint hint;
  };
  const Case cases[] = {
      {true, -1, Gdiplus::SmoothingModeHighQuality, Gdiplus::TextRenderingHintAntiAliasGridFit},
      {false, -1, Gdiplus::SmoothingModeNone, Gdiplus::TextRenderingHintClearTypeGridFit},
      {true, 1, Gdiplus::SmoothingModeHighQuality, Gdiplus::TextRenderingHintClearTypeGridFit},
      {false, 0, Gdiplus::SmoothingModeNone, Gdiplus::TextRenderingHintSystemDefault},
  };
  for (const Case& c : cases) {
    CInst* smooth = Below(224);
    FeedBool(smooth, SmoothPins::In::kSmooth, c.smooth);
    if (c.clearType >= 0) FeedBool(smooth, SmoothPins::In::kClearType, c.clearType == 1);
    ViewProbe* below = ProbeBelow(smooth);
    Gdiplus::SmoothingMode seenSmoothing{};
    Gdiplus::TextRenderingHint seenHint{};
    below->onDraw = [&](Gdiplus::Graphics* g, float, float, float) {
      seenSmoothing = g->GetSmoothingMode();
      seenHint = g->GetTextRenderingHint();
    };
    Gdiplus::Bitmap bitmap(8, 8);
    Gdiplus::Graphics g(&bitmap);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixel);
    panel->GetOutputAt(0)->L2R_TriggerId4(NewId(), &g, 0, 0, 8.0f, nullptr);
    // libgdiplus reports some modes as their near equals: compare with what it reports for the
    // tabled modes.
    Gdiplus::Graphics reference(&bitmap);
    reference.SetSmoothingMode(c.smoothing);
    reference.SetTextRenderingHint(c.hint);
    EXPECT_EQ(seenSmoothing, reference.GetSmoothingMode());
    EXPECT_EQ(seenHint, reference.GetTextRenderingHint());
    EXPECT_EQ(g.GetSmoothingMode(), Gdiplus::SmoothingModeAntiAlias);
    EXPECT_EQ(g.GetTextRenderingHint(), Gdiplus::TextRenderingHintSingleBitPerPixel);
    smooth->DetachLinks();
  }
}

TEST_F(ViewsTest, BackgroundColourIsKeptFromTriggersAndStoredOpaque) {
  auto* background = Make<CInstBackgroundColor>(1055);
  EXPECT_EQ(background->GetColor(), 0xFFFFFFFFu);
  ViewProbe* source = FeedColour(background, BackgroundColorPins::In::kColour, 0x80123456u);
  background->L2R_TriggerId(NewId(), 0);
  EXPECT_EQ(background->GetColor(), 0x80123456u);
  source->hasColour = false;  // a missing colour keeps the colour
  background->L2R_TriggerId(NewId(), 0);
  EXPECT_EQ(background->GetColor(), 0x80123456u);

  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    background->SaveState(ar);
    ar.Close();
  }
  EXPECT_EQ(file.Bytes(), (std::vector<uint8_t>{0x12, 0x34, 0x56}));
  auto* loaded = Make<CInstBackgroundColor>(1055);
  std::vector<uint8_t> bytes = file.Bytes();
  CMemFile in(bytes.data(), bytes.size());
  CArchive ar(&in, CArchive::load);
  loaded->LoadState(ar, 161);
  EXPECT_EQ(loaded->GetColor(), 0xFF123456u);
  // The engine keeps the first background colour of its tree.
  synth->CacheBackgroundColor();
  EXPECT_EQ(static_cast<uint32_t>(synth->GetBackgroundColor()), 0x80123456u);
}

}  // namespace
