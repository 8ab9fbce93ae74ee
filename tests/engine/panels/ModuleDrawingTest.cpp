// Module boxes drawn: every look against a golden picture, and pixel checks for the error tab
// widths, the run-time drawing (panel content only), the shortening of connector tags and the
// child placement of the view.
#include <string>

#include "catalogue/PrimitiveFactory.h"
#include "engine/core/RunMode.h"
#include "engine/moduletypes/TextShortening.h"
#include "tests/engine/panels/PanelTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {

using namespace Gdiplus;

constexpr ARGB kModuleCanvas = 0xFFD8D8D8;

// Draws the module as the view does, at its own position.
void DrawModule(Graphics* g, CInstCustom* m, float s) { m->Draw(g, PointF(m->GetX(), m->GetY()), s, nullptr); }

// A module whose box (or shown panel's box) is w wide; SetSize takes the width with the two
// units of the pins.
CInstCustom* Sized(CInstCustom* m, float w, float h) {
  m->SetSize(SizeF(w + 2, h));
  return m;
}
CInstCustom* BoxAt(CInstCustom* root, int x, int y, float w, float h) { return Sized(AddModule(root, x, y), w, h); }

using ModuleDrawingTest = PanelTest;

TEST_F(ModuleDrawingTest, GoldenModuleLooks) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  // Tags: a short pair, a long input that is shortened, an output alone.
  CInstCustom* tags = BoxAt(root, 2, 2, 14, 8);
  AddInput(tags, 0, 0)->SetLabel("Left");
  AddInput(tags, 0, 4)->SetLabel("A very long input name that cannot fit");
  AddOutput(tags, 30, 0)->SetLabel("Out");
  AddOutput(tags, 30, 4)->SetLabel("Side");
  AddOutput(tags, 30, 8)->SetLabel("Third output");
  Sized(tags, 14, 8);
  // Error inside at 14 and at 15 units; purgeable.
  BoxAt(root, 20, 2, 14, 4)->SetErrorInside();
  BoxAt(root, 38, 2, 15, 4)->SetErrorInside();
  BoxAt(root, 20, 8, 8, 4)->SetPurgeable(true);
  // Panel buttons: properties not shown; shown and pinned; shown (closes on its own).
  CInstCustom* looks[3];
  for (int k = 0; k < 3; ++k) {
    looks[k] = BoxAt(root, 2 + 9 * k, 14, 7, 4);
    AddPanel(looks[k], CInstModuleGui::kPropertiesPanelTypeId);
  }
  looks[1]->ToggleProperties();
  looks[1]->SetPropertiesPinned(true);
  looks[2]->ToggleProperties();
  for (CInstCustom* m : looks) Sized(m, 7, 4);
  // Sync copies, one of them in error; an up-going wireless output inside.
  CInstCustom* a = BoxAt(root, 32, 8, 6, 4);
  CInstCustom* b = BoxAt(root, 40, 8, 16, 4);
  a->SetSyncId(7);
  b->SetSyncId(7);
  b->SetErrorInside();
  CInstCustom* wireless = BoxAt(root, 32, 14, 6, 4);
  Add(wireless, CreatePrimitive(CInstWirelessOut::kUpTypeId, wireless->GetSynth(), wireless, 2, 2));

  Bitmap* bitmap = drawing.NewBitmap("modules", 480, 160, kModuleCanvas);
  {
    Graphics g(bitmap);
    for (CInst* child : root->GetContents()->GetChildren())
      if (child != module) DrawModule(&g, static_cast<CInstCustom*>(child), 8);
  }
  const twtest::GoldenResult r = twtest::CompareWithGolden(*bitmap, "drawing/modules.png", 24, 600);
  EXPECT_TRUE(r.ok) << r.message;
}

TEST_F(ModuleDrawingTest, ErrorTabNarrowBelowFifteenUnits) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  const float s = 8;
  for (float width : {14.0f, 15.0f}) {
    CInstCustom* m = BoxAt(root, 1, 0, width, 4);
    m->SetErrorInside();
    Bitmap* b = drawing.NewBitmap("tab" + std::to_string(static_cast<int>(width)), 160, 40, kModuleCanvas);
    {
      Graphics g(b);
      DrawModule(&g, m, s);
    }
    // The box starts at x 0 and is 3 units high (a plain box); the tab covers its bottom two
    // units, 2.25 or 13 units wide.
    const ARGB tab = GetSchematicThemeValue(104).m_argb;
    int tabPixels = 0;
    for (int y = 14; y < 22; ++y) tabPixels += twtest::ColorNear(b->GetPixel(static_cast<int>(8 * s), y).GetValue(), tab, 8);
    EXPECT_EQ(tabPixels > 0, width >= 15) << width;
    EXPECT_PIXEL_NEAR(b, static_cast<int>(1.0f * s), 21, tab, 8);
  }
}

TEST_F(ModuleDrawingTest, OutsideTheEditorOnlyThePanelContentIsDrawn) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  CInstModuleGui* panel = AddPanel(module);
  ViewProbe* probe = AddBelow(panel);
  module->SetErrorInside();
  module->SetPurgeable(true);
  for (ERunMode mode : {ERunMode::Editor, ERunMode::Vst2Plugin}) {
    SetRunMode(mode);
    probe->draws.clear();
    Bitmap* b = drawing.NewBitmap(mode == ERunMode::Editor ? "editor" : "plugin", 240, 140, kModuleCanvas);
    {
      Graphics g(b);
      DrawModule(&g, module, 8);
    }
    SetRunMode(ERunMode::Editor);
    int changed = 0;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 240; ++x) changed += b->GetPixel(x, y).GetValue() != kModuleCanvas;
    EXPECT_EQ(probe->draws.size(), 1u);
    if (mode == ERunMode::Editor)
      EXPECT_GT(changed, 100);
    else
      EXPECT_EQ(changed, 0);  // the probe draws nothing itself: no background, marks or connectors
  }
}

TEST_F(ModuleDrawingTest, CreateChildAtRoundsToTheGrid) {
  const int before = module->GetChildCount();
  EXPECT_EQ(module->CreateChildAt(-1, 5, 1, 8), nullptr);
  EXPECT_EQ(module->CreateChildAt(5, -1, 1, 8), nullptr);
  EXPECT_EQ(module->GetChildCount(), before);
  CInst* child = module->CreateChildAt(15, 15, 1, 8);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetX(), 2);
  EXPECT_EQ(child->GetY(), 2);
  EXPECT_EQ(module->GetChildCount(), before + 1);
  EXPECT_EQ(child->GetParent(), module);
}

// The loop that the bisection replaces: one candidate per character while it fits.
int LinearPrefix(int length, const std::function<bool(int)>& fits) {
  int last = 0;
  for (int k = 1; k <= length - 1; ++k) {
    last = k;
    if (!fits(k)) break;
  }
  return last > 0 ? last - 1 : 0;
}

TEST(TextShortening, BisectionKeepsTheLoopsResult) {
  twtest::UseTestFonts();
  Bitmap bitmap(10, 10, PixelFormat32bppARGB);
  Graphics g(&bitmap);
  std::unique_ptr<Font> font(CreateThemeFont(8, 8.8f));
  const char* names[] = {"", "A", "In", "Left", "Frequency", "Cutoff frequency in Hz", "WWWWWWWWWWWW", "iiiiiiiiiiiiiiii",
                         "Modulation amount of the second oscillator"};
  for (const char* name : names) {
    const CString text(name);
    for (float room : {0.0f, 5.0f, 20.0f, 40.0f, 80.0f, 400.0f}) {
      auto fits = [&](int k) { return MeasureText(&g, text.Left(k) + "..", font.get(), 1024).Width < room; };
      EXPECT_EQ(ShortenedPrefixLength(text.GetLength(), fits), LinearPrefix(text.GetLength(), fits))
          << name << " in " << room;
    }
  }
}

TEST(TextShortening, LongLabelCostsAFewMeasurements) {
  // A 60,000-character label whose prefixes fit up to 37 characters.
  int calls = 0;
  auto fits = [&calls](int k) {
    ++calls;
    return k <= 37;
  };
  EXPECT_EQ(ShortenedPrefixLength(60000, fits), 37);
  EXPECT_LE(calls, 17);
  calls = 0;
  EXPECT_EQ(LinearPrefix(60000, fits), 37);
}

}  // namespace
