/*
 * Tests a component that shows options as rows and keeps either one selected index or a set of
 * selected positions. State records are loaded and saved, the selection rules are called directly,
 * and mouse presses are sent through the row geometry to the same rules. TestSelector supplies the
 * disabled positions and notes the Select calls, while ViewEngine notes the repaint requests that
 * follow. Selectors that need no schematic are built without a parent; the others hang below the
 * fixture's root. Drawing is checked by sampling pixels, and text shortening against a plain loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/panels/InstOptionSelector.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/mfc/Exceptions.h"
#include "tests/engine/modules/FakeEngine.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {

// An engine that has a schematic window and records the repaint requests of the schematic view.
class ViewEngine : public FakeEngine {
 public:
  struct Refresh {
    CInst* inst;
    bool useArea;
    int left, top, right, bottom;
  };
  bool HasSchematicWindow() const override { return hasWindow; }
  // Only the component and the area are kept; the two trailing switches are not recorded.
  int RefreshSchematicView(CInst* inst, bool useArea, int l, int t, int r, int b, bool, bool) override {
    refreshes.push_back({inst, useArea, l, t, r, b});
    return 1;
  }
  bool hasWindow = true;
  std::vector<Refresh> refreshes;
};

// A selector whose options and disabled positions the test sets.
class TestSelector : public CInstOptionSelector {
 public:
  // Without a parent there is no synth either, which is enough for the record, selection and
  // geometry tests. The default position (10, 20) is the origin behind the click coordinates
  // below.
  TestSelector(CInstCustom* parent, bool single, int x = 10, int y = 20)
      : CInstOptionSelector(0, parent ? parent->GetSynth() : nullptr, parent, x, y) {
    SetSingleMode(single);
  }
  // Asked both while a record loads and when a row is pressed, so a test has to fill the set
  // before either.
  bool IsOptionDisabled(int32_t position) override { return disabled.count(position) != 0; }
  void Select(int32_t position, int notify) override {
    // Noted before the base class decides, so a call that it ignores is counted too.
    notifies.push_back(notify);
    CInstOptionSelector::Select(position, notify);
  }
  using CInstOptionSelector::Outputs;
  using CInstOptionSelector::SetRoundedAtRight;
  std::set<int32_t> disabled;
  std::vector<int> notifies;
};

std::vector<uint8_t> Fixture(const char* name) { return twtest::ReadFileBytes(twtest::FixturePath(std::string("panels/") + name)); }

class OptionSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = new CInstCustom(0, engine.AsSynth(), nullptr, 0, 0);
    engine.root = root;
    // Makes the root the module on show; without a current module, RefreshInSchematic sends no
    // request.
    engine.currentModule = root;
  }
  void TearDown() override {
    delete root;
    engine.root = nullptr;
  }
  TestSelector* AddSelector(bool single, std::vector<CString> options) {
    // Every selector made here stands at the same place. They don't disturb each other, because
    // Click hands its event straight to one component.
    auto* s = Add(root, new TestSelector(root, single));
    s->SetOptions(std::move(options));
    return s;
  }
  void Click(CInst* inst, float x, float y, int kind = GMEK_LeftDown) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(x, y);
    inst->OnMouseEvent(&event);
  }
  ViewEngine engine;
  CInstCustom* root = nullptr;
};

TEST_F(OptionSelectorTest, RecordsOfBothModesAndOldVersions) {
  TestSelector single(nullptr, true);
  LoadStateBytes(&single, Fixture("selector_single_v13.bin"), 13);
  EXPECT_FLOAT_EQ(single.GetWidth(), 16.0f);
  EXPECT_FLOAT_EQ(single.GetSecondSize(), 9.0f);
  EXPECT_EQ(single.GetSelectedIndex(), 2);
  // Loading selects through the virtual Select, once and with notify 0, unlike a click, which
  // passes 1.
  EXPECT_EQ(single.notifies, std::vector<int>({0}));
  EXPECT_EQ(StateBytes(&single), Fixture("selector_single_v13.bin"));

  TestSelector multi(nullptr, false);
  LoadStateBytes(&multi, Fixture("selector_multi_v13.bin"), 13);
  EXPECT_FLOAT_EQ(multi.GetWidth(), 20.0f);
  EXPECT_TRUE(multi.IsSelected(1));
  EXPECT_TRUE(multi.IsSelected(4));
  EXPECT_EQ(multi.CountSelected(), 2);  // the position beyond the limit is dropped
  EXPECT_EQ(multi.GetFirstSelected(), 1);
  // Compared with a separate fixture, because the dropped position is not written back.
  EXPECT_EQ(StateBytes(&multi), Fixture("selector_multi_resaved.bin"));

  TestSelector empty(nullptr, false);
  LoadStateBytes(&empty, Fixture("selector_multi_empty_v13.bin"), 13);
  EXPECT_EQ(empty.CountSelected(), 0);
  EXPECT_EQ(empty.GetFirstSelected(), -1);

  // A version 12 record yields a width but no selection, whichever mode reads it.
  for (bool mode : {true, false}) {
    TestSelector old(nullptr, mode);
    LoadStateBytes(&old, Fixture("selector_v12.bin"), 12);
    EXPECT_FLOAT_EQ(old.GetWidth(), 12.0f);
    EXPECT_EQ(old.CountSelected(), 0);
  }
}

TEST_F(OptionSelectorTest, DisabledOptionsAreDroppedAtLoadAndCorruptCountsRefused) {
  TestSelector single(nullptr, true);
  // Position 2 is the one selected in the record. Only the selection is dropped; the width from
  // the same record still applies.
  single.disabled = {2};
  LoadStateBytes(&single, Fixture("selector_single_v13.bin"), 13);
  EXPECT_EQ(single.GetSelectedIndex(), -1);
  EXPECT_FLOAT_EQ(single.GetWidth(), 16.0f);

  TestSelector multi(nullptr, false);
  multi.disabled = {4};
  LoadStateBytes(&multi, Fixture("selector_multi_v13.bin"), 13);
  EXPECT_TRUE(multi.IsSelected(1));
  EXPECT_FALSE(multi.IsSelected(4));

  TestSelector corrupt(nullptr, false);
  // The refused record must also leave nothing selected behind.
  EXPECT_THROW(LoadStateBytes(&corrupt, Fixture("selector_multi_corrupt.bin"), 13), CTextException);
  EXPECT_EQ(corrupt.CountSelected(), 0);
}

TEST_F(OptionSelectorTest, SelectionRules) {
  TestSelector multi(nullptr, false);
  multi.Select(3, 1);
  multi.Select(-2, 1);  // ignored
  multi.Deselect(50);   // outside the flags: nothing
  EXPECT_EQ(multi.CountSelected(), 1);
  multi.MarkSelected(0);
  // The two are Select(3) and the ignored Select(-2).
  EXPECT_EQ(multi.notifies.size(), 2u);  // MarkSelected bypasses the derived class
  EXPECT_EQ(multi.GetFirstSelected(), 0);
  multi.Deselect(0);
  EXPECT_EQ(multi.GetFirstSelected(), 3);

  TestSelector single(nullptr, true);
  EXPECT_EQ(single.CountSelected(), 0);
  // No options are set, yet 7 is accepted: Select doesn't compare the position with the number of
  // options.
  single.Select(7, 1);
  EXPECT_TRUE(single.IsSelected(7));
  EXPECT_EQ(single.CountSelected(), 1);
  single.Deselect(3);  // single mode forgets whatever was selected
  EXPECT_EQ(single.GetSelectedIndex(), -1);
}

TEST_F(OptionSelectorTest, SizeGeometryAndHitTest) {
  TestSelector s(nullptr, true, 10, 20);
  auto* out = new CConnectorOut(&s, 0, 3, 4);
  s.Outputs().push_back(out);
  // The width is the asked width less 2, but at least 6: 5 gives 3 and is raised to 6, while 20.7
  // gives 18.7.
  s.SetSize(Gdiplus::SizeF(5.0f, 8.0f));
  EXPECT_FLOAT_EQ(s.GetWidth(), 6.0f);
  s.SetSize(Gdiplus::SizeF(20.7f, 8.0f));
  EXPECT_FLOAT_EQ(s.GetWidth(), 18.7f);
  // The pin follows the right edge in whole units, 18.7 cut down to 18, and keeps its y.
  EXPECT_EQ(out->GetPinX(), 18);
  EXPECT_EQ(out->GetPinY(), 4);

  // The height is 3 + 2 per row, and an empty list counts as one row: 5 for none or one, 9 for
  // three.
  EXPECT_FLOAT_EQ(s.GetRowsHeight(), 5.0f);
  s.SetOptions({"one"});
  EXPECT_FLOAT_EQ(s.GetRowsHeight(), 5.0f);
  s.SetOptions({"a", "b", "c"});
  EXPECT_FLOAT_EQ(s.GetRowsHeight(), 9.0f);
  // In pixels at zoom 8: x is (10 - 1) * 8, y is 20 * 8, the width is (18.7 + 2) * 8 and the
  // height is 9 * 8. The extra two units take in the pins.
  const Gdiplus::RectF r = s.GetRect(8.0f);
  EXPECT_FLOAT_EQ(r.X, 72.0f);
  EXPECT_FLOAT_EQ(r.Y, 160.0f);
  EXPECT_FLOAT_EQ(r.Width, 20.7f * 8.0f);
  EXPECT_FLOAT_EQ(r.Height, 72.0f);

  // Rows span x 0.5 .. 16.7 and y 2.2 .. 7.8 relative to the component, gaps included.
  EXPECT_EQ(s.HitTestGui(Gdiplus::PointF(0.5f, 2.2f)), -1);
  EXPECT_EQ(s.HitTestGui(Gdiplus::PointF(5.0f, 4.0f)), -1);  // gap between rows 0 and 1
  // A hit is -1 and a miss is 0. The left and top edges belong to the rows; the right and bottom
  // edges, 16.7 and 7.8, do not.
  EXPECT_EQ(s.HitTestGui(Gdiplus::PointF(0.4f, 3.0f)), 0);
  EXPECT_EQ(s.HitTestGui(Gdiplus::PointF(16.7f, 3.0f)), 0);
  EXPECT_EQ(s.HitTestGui(Gdiplus::PointF(5.0f, 7.8f)), 0);
  s.SetOptions({});
  EXPECT_EQ(s.HitTestGui(Gdiplus::PointF(5.0f, 3.0f)), 0);
}

TEST_F(OptionSelectorTest, ClickTable) {
  // The component sits at (10, 20); row i spans x 10.5 .. 20 and y 22.2 + 2i .. 23.8 + 2i.
  struct Step {
    float x, y;
    int kind;
    int32_t expectedFirst;   // single mode: the selected index
    int expectedCount;
  };
  // The steps build on each other, as the selection carries over from one to the next. For
  // example, y 24.5 falls in row 1, which spans 24.2 to 25.8.
  const Step singleSteps[] = {
      {11.0f, 24.5f, GMEK_LeftDown, 1, 1},   // row 1
      {11.0f, 24.5f, GMEK_LeftDown, -1, 0},  // again: deselected
      {10.5f, 22.2f, GMEK_LeftDown, 0, 1},   // top-left corner of row 0 belongs to it
      {19.9f, 26.5f, GMEK_LeftDown, 2, 1},   // row 2 replaces row 0
      {11.0f, 24.0f, GMEK_LeftDown, 2, 1},   // gap between rows 0 and 1
      {20.0f, 22.5f, GMEK_LeftDown, 2, 1},   // right edge excluded
      {11.0f, 22.5f, GMEK_Move, 2, 1},       // not a press
      {11.0f, 28.5f, GMEK_LeftDown, 2, 1},   // row 3 is disabled
  };
  TestSelector* single = AddSelector(true, {"a", "b", "c", "d"});
  single->disabled = {3};
  for (const Step& step : singleSteps) {
    Click(single, step.x, step.y, step.kind);
    EXPECT_EQ(single->GetFirstSelected(), step.expectedFirst) << step.x << "," << step.y;
    EXPECT_EQ(single->CountSelected(), step.expectedCount) << step.x << "," << step.y;
  }
  // Seven of the eight steps are presses. Those in a gap, past the edge or on the disabled row
  // repaint as well; the move does not.
  EXPECT_EQ(engine.refreshes.size(), 7u);  // every press repaints the whole view
  EXPECT_EQ(engine.refreshes.back().inst, nullptr);
  EXPECT_FALSE(engine.refreshes.back().useArea);

  TestSelector* multi = AddSelector(false, {"a", "b", "c"});
  Click(multi, 11.0f, 22.5f);
  Click(multi, 11.0f, 26.5f);
  EXPECT_TRUE(multi->IsSelected(0));
  EXPECT_TRUE(multi->IsSelected(2));
  Click(multi, 11.0f, 22.5f);
  EXPECT_FALSE(multi->IsSelected(0));
  EXPECT_TRUE(multi->IsSelected(2));
  // Three clicks but two entries: the third click takes row 0 back without passing through Select.
  EXPECT_EQ(multi->notifies, std::vector<int>({1, 1}));

  // Mirrored rows start at x + 2.
  TestSelector* mirrored = AddSelector(true, {"a"});
  mirrored->SetRoundedAtRight(false);
  // This x hits an unmirrored row, which starts at 10.5, but lies left of the mirrored one.
  Click(mirrored, 11.0f, 22.5f);
  EXPECT_EQ(mirrored->GetSelectedIndex(), -1);
  Click(mirrored, 12.0f, 22.5f);
  EXPECT_EQ(mirrored->GetSelectedIndex(), 0);
}

TEST_F(OptionSelectorTest, RefreshInSchematicRepaintsTheRowsArea) {
  TestSelector* s = AddSelector(true, {"a", "b", "c"});
  root->SetZoom(8.0f);
  s->RefreshInSchematic();
  ASSERT_EQ(engine.refreshes.size(), 1u);
  // GetRect at zoom 8: (72, 160, 112, 72); rows height 9.
  const ViewEngine::Refresh& r = engine.refreshes[0];
  EXPECT_EQ(r.inst, s);
  EXPECT_TRUE(r.useArea);
  // The area covers x 10 to 20 and y 20 to 28 in units, times 8. It is narrower than GetRect,
  // leaving out the pins at both sides and the last unit of height.
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.top, 160);
  EXPECT_EQ(r.right, 160);
  EXPECT_EQ(r.bottom, 224);

  s->SetRoundedAtRight(false);
  s->RefreshInSchematic();
  // Mirroring moves the area right by 2 units, 16 pixels, and keeps its width of 80.
  EXPECT_EQ(engine.refreshes[1].left, 96);
  EXPECT_EQ(engine.refreshes[1].right, 176);

  engine.currentModule = nullptr;  // not shown: nothing
  s->RefreshInSchematic();
  // The current module is restored first, so that the missing window alone stops the second
  // request.
  engine.currentModule = root;
  engine.hasWindow = false;
  s->RefreshInSchematic();
  EXPECT_EQ(engine.refreshes.size(), 2u);
}

// Text shortening by the plain loop, one measurement per prefix length, as an oracle for the bisection.
CString ShortenLinearly(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font, float limit) {
  // Text that fits is returned without dots; a width equal to the limit does not count as fitting.
  if (MeasureText(g, text, font, 100000.0f).Width < limit) return text;
  int k = 1;
  CString candidate;
  for (;; ++k) {
    candidate = text.Left(k) + "...";
    // Stops at the first prefix that is too wide, or at the full length, so k - 1 is the last
    // prefix known to fit. If one character is already too wide, k - 1 is 0 and only the dots
    // remain, even where they exceed the limit themselves.
    if (!(MeasureText(g, candidate, font, 100000.0f).Width < limit) || k >= text.GetLength()) break;
  }
  return text.Left(k - 1) + "...";
}

TEST_F(OptionSelectorTest, LongTextsAreShortenedToTheLongestFittingPrefix) {
  twtest::UseTestFonts();
  Gdiplus::Bitmap bitmap(10, 10, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(19, 8.8f));
  const CString texts[] = {"Short", "A rather long device name that cannot fit", "WWWWWWWWWWWWWWWWWWWW", "iiiiiiiiiiiiiiiiiiiiiiiiii"};
  for (const CString& text : texts)
    for (float limit : {4.0f, 20.0f, 45.0f, 60.0f, 300.0f}) {
      const CString fitted = CInstOptionSelector::FitText(&g, text, font.get(), limit);
      EXPECT_EQ(fitted, ShortenLinearly(&g, text, font.get(), limit)) << text.GetString() << " at " << limit;
    }
  EXPECT_EQ(CInstOptionSelector::FitText(&g, "WWWW", font.get(), 4.0f), "...");
  EXPECT_EQ(CInstOptionSelector::FitText(&g, "Short", font.get(), 300.0f), "Short");
}

TEST_F(OptionSelectorTest, RowsAreDrawnInTheColoursOfTheirState) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  TestSelector* s = AddSelector(true, {"Alpha", "Beta", "Gamma"});
  s->disabled = {2};
  // Row 1 is selected and row 2 disabled, which leaves row 0 in the normal state, so one drawing
  // shows all three fills.
  s->Select(1, 0);
  Gdiplus::Bitmap* bitmap = drawing.NewBitmap("rows", 120, 80, 0xFF000000);
  Gdiplus::Graphics g(bitmap);
  s->DrawBody(&g, Gdiplus::PointF(0.0f, 0.0f), 8.0f);
  // Row i: x 4 .. 80, y 17.6 + 16i .. 30.4 + 16i; sample right of the text, inside the outline.
  EXPECT_PIXEL_NEAR(bitmap, 60, 24, GetSchematicThemeValue(279).m_argb, 2);  // normal fill
  EXPECT_PIXEL_NEAR(bitmap, 60, 40, GetSchematicThemeValue(285).m_argb, 2);  // selected fill
  EXPECT_PIXEL_NEAR(bitmap, 60, 56, GetSchematicThemeValue(282).m_argb, 2);  // disabled fill
  EXPECT_PIXEL_NEAR(bitmap, 60, 9, 0xFF000000u, 0);                          // above the rows

  // No options: the no-options text alone, centred in its box.
  TestSelector* none = AddSelector(true, {});
  Gdiplus::Bitmap* empty = drawing.NewBitmap("none", 120, 48, 0xFFFFFFFF);
  Gdiplus::Graphics ge(empty);
  none->DrawBody(&ge, Gdiplus::PointF(0.0f, 0.0f), 8.0f);
  int inked = 0;
  int minX = 1000, maxX = -1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 120; ++x)
      if (empty->GetPixel(x, y).GetValue() != 0xFFFFFFFFu) {
        ++inked;
        // The leftmost and rightmost inked columns give the extent of the text, whose middle is
        // compared with the middle of the box, (4 + 84) / 2 = 44.
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        EXPECT_GE(y, 18);  // below the top of the text box (2.3 units)
        EXPECT_LT(y, 32);
      }
  // Some ink is required, so a drawing left blank cannot pass.
  EXPECT_GT(inked, 20);
  // Box spans x 4 .. 84; the text is centred in it.
  EXPECT_NEAR((minX + maxX) / 2.0, 44.0, 3.0);
}

}  // namespace
