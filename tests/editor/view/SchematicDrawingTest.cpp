// The schematic view's drawing on a real engine: the grid tile, the extent's edge, the clip, the
// exported run time's background, the followed partner taken into the selection with its badge,
// and golden pictures of a selected module (copy count, long labels, copy badge, action bar) and
// of a resizable component.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "editor/view/SchematicView.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {

using Gdiplus::ARGB;
using Gdiplus::Bitmap;
using Gdiplus::Graphics;
using Gdiplus::PointF;
using Gdiplus::RectF;

ARGB Theme(int id) { return GetSchematicThemeValue(id).m_argb; }

// A float component that counts how often it is drawn.
class CountingInst : public ValueInst {
 public:
  CountingInst(CInstCustom* parent, int x, int y) : ValueInst(parent->GetSynth(), parent, x, y) {}
  void Draw(Gdiplus::Graphics* g, PointF origin, float scale, const RectF* clip) override {
    ++draws;
    ValueInst::Draw(g, origin, scale, clip);
  }
  int draws = 0;
};

class CountingModule : public CInstCustom {
 public:
  CountingModule(CInstCustom* parent, int x, int y) : CInstCustom(1, parent->GetSynth(), parent, x, y) {}
  void Draw(Gdiplus::Graphics* g, PointF origin, float scale, const RectF* clip) override {
    ++draws;
    CInstCustom::Draw(g, origin, scale, clip);
  }
  int draws = 0;
};

class DrawingTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    twtest::UseTestFonts();
    view.SetEngine(engine.get());
    engine->SetCurrentModule(root);
    root->SetZoom(8.0f);
  }
  Bitmap* Paint(const std::string& name, int w, int h) {
    Bitmap* bitmap = drawing.NewBitmap(name, w, h, 0xFF000000);
    Graphics g(bitmap);
    view.DrawSchematicRegion(&g, RectF(0, 0, static_cast<float>(w), static_cast<float>(h)), true);
    return bitmap;
  }
  // A module at 17,7 with two synchronised copies, reached by stepping from the last copy: copy 2
  // of 3 (its position 1).
  CInstCustom* StepToTheFirstOfThreeCopies() {
    CInstCustom* m = Module(root, 17, 7);
    CInstCustom* copies[] = {Module(root, 12, 24), Module(root, 24, 24)};
    for (CInstCustom* c : {m, copies[0], copies[1]}) c->SetSyncId(5);
    view.SetSelected(CInstHandle(copies[1]), true);
    view.GoToNextEditBoxOrCopy(CInstHandle());
    return m;
  }
  CSchematicView view{nullptr};
  twtest::DrawingCase drawing;
};

TEST_F(DrawingTest, GridTileIsTenCellsAndRebuiltOnlyWhenTheGridSizeChanges) {
  struct Case {
    float grid;
    int tile, wrap;
  } cases[] = {{8, 80, 40}, {13, 130, 65}, {2.5f, 25, 12}};
  for (const Case& c : cases) {
    root->SetZoom(c.grid);
    Paint("grid", 64, 64);
    const SGridTile& tile = view.GetGridTile();
    ASSERT_TRUE(tile.bitmap) << c.grid;
    EXPECT_EQ(tile.bitmap->GetWidth(), static_cast<unsigned>(c.tile)) << c.grid;
    EXPECT_EQ(tile.wrap, c.wrap) << c.grid;
    // Scrolling reuses the tile.
    const Bitmap* before = tile.bitmap.get();
    view.SetScroll(37, 91, false);
    Paint("grid-scrolled", 64, 64);
    EXPECT_EQ(view.GetGridTile().bitmap.get(), before) << c.grid;
    view.SetScroll(0, 0, false);
  }
}

TEST_F(DrawingTest, HugeGridSizesDrawTheirLinesWithoutATile) {
  // 300 pixels a cell: lines at schematic 0, 300, 600 ... moved by the scroll; 1500 is major.
  root->SetZoom(300.0f);
  view.SetScroll(1400, 0, false);
  Bitmap* bitmap = Paint("huge", 500, 40);
  EXPECT_FALSE(view.GetGridTile().bitmap);
  EXPECT_PIXEL_NEAR(bitmap, 100, 20, Theme(3), 0);
  EXPECT_PIXEL_NEAR(bitmap, 400, 20, Theme(4), 0);
  EXPECT_PIXEL_NEAR(bitmap, 250, 20, Theme(2), 0);
  EXPECT_PIXEL_NEAR(bitmap, 250, 0, Theme(3), 0);
}

TEST_F(DrawingTest, BeyondTheExtentTheBackgroundAndABorderOfOneAndAHalfCellsPlusFour) {
  // The extent of 1024 cells ends 100 pixels into the picture.
  view.SetScroll(1024 * 8 - 100, 0, false);
  Bitmap* bitmap = Paint("edge", 300, 40);
  for (int y : {5, 20, 35}) {
    EXPECT_PIXEL_NEAR(bitmap, 101, y, twtest::SourceOver(Theme(5), Theme(1)), 1);
    EXPECT_PIXEL_NEAR(bitmap, 115, y, twtest::SourceOver(Theme(5), Theme(1)), 1);
    EXPECT_PIXEL_NEAR(bitmap, 117, y, Theme(1), 0);
    EXPECT_PIXEL_NEAR(bitmap, 250, y, Theme(1), 0);
  }
  // Inside: grid lines every 8 pixels on the grid background (the extent's edge is a major line).
  EXPECT_PIXEL_NEAR(bitmap, 60, 3, Theme(4), 0);
  EXPECT_PIXEL_NEAR(bitmap, 61, 3, Theme(2), 0);
  EXPECT_PIXEL_NEAR(bitmap, 60, 0, Theme(3), 0);
}

TEST_F(DrawingTest, ComponentsOutsideTheClipAreNotDrawn) {
  auto* near = Add(root, new CountingInst(root, 2, 2));
  auto* far = Add(root, new CountingInst(root, 200, 200));
  Paint("near", 200, 200);
  EXPECT_EQ(near->draws, 1);
  EXPECT_EQ(far->draws, 0);
  view.SetScroll(1580, 1580, false);
  Paint("far", 200, 200);
  EXPECT_EQ(near->draws, 1);
  EXPECT_EQ(far->draws, 1);
  // A selected component outside the clip gets no overlays either.
  view.SetSelected(CInstHandle(near), true);
  Paint("far-selected", 200, 200);
  EXPECT_EQ(near->draws, 1);
}

TEST_F(DrawingTest, OutsideTheEditorOnlyTheModuleUnderTheScrollPointOnTheEnginesBackground) {
  auto* under = Add(root, new CountingModule(root, 10, 10));
  auto* beside = Add(root, new CountingModule(root, 40, 10));
  Value(root, 12, 30);
  view.SetScroll(12 * 8, 12 * 8, false);
  const ERunMode before = RunMode;
  RunMode = ERunMode::Vst2Plugin;
  Bitmap* bitmap = drawing.NewBitmap("runtime", 400, 300, 0xFF000000);
  {
    Graphics g(bitmap);
    view.DrawShownModule(&g, RectF(0, 0, 400, 300));
  }
  RunMode = before;
  EXPECT_EQ(under->draws, 1);
  EXPECT_EQ(beside->draws, 0);
  // No grid, no other component: the engine's background colour (no grid at the cell lines).
  const ARGB background = static_cast<ARGB>(engine->GetBackgroundColor());
  for (int x = 120; x < 400; x += 8) EXPECT_PIXEL_NEAR(bitmap, x, 200, background, 0);
}

TEST_F(DrawingTest, FollowingAPartnerSelectsItWhenTheSelectionIsEmptyAndRingsItWithTheFollowBadge) {
  // A receiver inside a module followed to its sender in the shown module.
  CInstCustom* holder = Module(root, 40, 28);
  auto* source = Add(holder, new CInstWirelessIn(402, engine.get(), holder, 2, 2));
  source->SetLabel("k");
  source->SetOutputDataType(0, CT_Float);
  auto* partner = Add(root, new CInstWirelessOut(401, engine.get(), root, 20, 10));
  partner->SetLabel("k");
  partner->SetInputDataType(0, CT_Float);
  engine->UpdateWirelessReceivers();
  Bitmap* plain = Paint("not-following", 400, 260);
  view.GoToNextWirelessPartner(CInstHandle(source));
  ASSERT_EQ(view.GetFollowState().current, partner);
  ASSERT_EQ(view.GetShownModule().inst, root);
  view.ClearSelection();
  Bitmap* bitmap = Paint("follow", 400, 260);
  ASSERT_EQ(view.GetSelection().size(), 1u);
  EXPECT_EQ(view.GetSelection().front().inst, partner);
  // Inside the disc around the partner, left of it and clear of the caption.
  const RectF box = CInstHandle(partner).GetScaledRect(8);
  const float radius = std::max(box.Width, box.Height) / 2 + 5 * 8;
  const int x = static_cast<int>(box.X + box.Width / 2 - radius + 6), y = static_cast<int>(box.Y + box.Height / 2);
  EXPECT_PIXEL_NEAR(bitmap, x, y, twtest::SourceOver(Theme(26), plain->GetPixel(x, y).GetValue()), 2);
}

TEST_F(DrawingTest, GoldenSelectedModuleAndResizableComponent) {
  // A module with named connectors and two synchronised copies, reached by stepping as copy 2 of 3
  // (from the last copy, before its connectors are added, so that the copies still match).
  root->SetZoom(10.0f);
  CInstCustom* m = StepToTheFirstOfThreeCopies();
  ASSERT_EQ(view.GetSyncStepState().current, m);
  ASSERT_EQ(view.GetSyncStepState().position, 1);
  ASSERT_EQ(view.GetSyncStepState().count, 3);
  ASSERT_FALSE(view.GetSyncStepState().outOfSync);
  view.ClearSelection();
  AddInput(m, 0, 0)->SetLabel("Gain");
  AddInput(m, 0, 4)->SetLabel("Pan");
  AddOutput(m, 30, 0)->SetLabel("Out");
  m->SetSize(Gdiplus::SizeF(10, 6));
  const CInstHandle h(m);
  h.SetPinName(0, "Gain\\nGain of the left channel");
  h.SetPinName(2, "Out\\nMixed signal");
  ProbeInst* probe = Add(root, new ProbeInst(root, 43, 6));
  view.SetSelected(h, true);
  Bitmap* bitmap = drawing.NewBitmap("golden", 560, 300, 0xFF000000);
  {
    Graphics g(bitmap);
    view.DrawSchematicRegion(&g, RectF(0, 0, 400, 300), true);
    view.ClearSelection();
    view.ClearFollowState();
    view.SetSelected(CInstHandle(probe), true);
    view.DrawSchematicRegion(&g, RectF(400, 0, 160, 300), true);
  }
  const twtest::GoldenResult r = twtest::CompareWithGolden(*bitmap, "drawing/schematic-selection.png", 24, 800);
  EXPECT_TRUE(r.ok) << r.message;
}

TEST_F(DrawingTest, EachEntryPointDrawsItsShareOfTheComponents) {
  auto* a = Add(root, new CountingInst(root, 2, 2));
  auto* b = Add(root, new CountingInst(root, 12, 2));
  auto* c = Add(root, new CountingInst(root, 22, 2));
  view.SetSelected(CInstHandle(b), true);
  const RectF r(0, 0, 300, 100);
  struct Case {
    const char* name;
    std::function<void(Graphics*)> draw;
    int a, b, c;
  } cases[] = {
      // Without the selection; the selection's overlays draw it twice (with, then without links).
      {"shown module", [&](Graphics* g) { view.DrawShownModule(g, r); }, 1, 0, 1},
      {"schematic region", [&](Graphics* g) { view.DrawSchematicRegion(g, r, false); }, 1, 2, 1},
      {"plain region", [&](Graphics* g) { view.DrawPlainRegion(g, r); }, 1, 1, 1},
      {"region of an unselected one", [&](Graphics* g) { view.DrawComponentRegion(g, r, c); }, 0, 2, 1},
      {"region of the selected one", [&](Graphics* g) { view.DrawComponentRegion(g, r, b); }, 0, 2, 0},
      {"components", [&](Graphics* g) { view.DrawComponents(g, {CInstHandle(a), CInstHandle(c)}); }, 1, 0, 1},
      {"no components", [&](Graphics* g) { view.DrawComponents(g, {}); }, 0, 0, 0},
  };
  for (const Case& k : cases) {
    a->draws = b->draws = c->draws = 0;
    Bitmap* bitmap = drawing.NewBitmap(k.name, 300, 100, 0xFF000000);
    Graphics g(bitmap);
    k.draw(&g);
    EXPECT_EQ(a->draws, k.a) << k.name;
    EXPECT_EQ(b->draws, k.b) << k.name;
    EXPECT_EQ(c->draws, k.c) << k.name;
  }
}

// Where the text's ink (pixels nearer the text colour than the ground) lies, as a mask.
std::vector<bool> InkMask(Bitmap* bitmap, ARGB text, ARGB ground) {
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  auto distance = [](ARGB a, ARGB b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return d;
  };
  std::vector<bool> mask(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const ARGB p = bitmap->GetPixel(x, y).GetValue();
      mask[static_cast<size_t>(y) * w + x] = distance(p, text) < distance(p, ground);
    }
  return mask;
}

TEST_F(DrawingTest, CopyBadgeCaptionCountsTheCopiesFromOne) {
  // The middle of three synchronised copies, reached by stepping from the last: "2 OF 3". Each
  // candidate caption is drawn alone in the caption's font and colours, and its ink looked for
  // around the bottom of the badge's disc: the true caption is found with the fewest differences.
  CInstCustom* m = StepToTheFirstOfThreeCopies();
  ASSERT_EQ(view.GetSyncStepState().current, m);
  ASSERT_EQ(view.GetSyncStepState().position, 1);
  constexpr int kW = 400, kH = 300, kTw = 80, kTh = 24;
  Bitmap* painted = Paint("copy-2-of-3", kW, kH);
  const ARGB text = twtest::SourceOver(Theme(37), 0xFF000000), ground = twtest::SourceOver(Theme(35), 0xFF000000);
  const std::vector<bool> ink = InkMask(painted, text, ground);
  const RectF box = CInstHandle(m).GetScaledRect(8);
  const int centreX = static_cast<int>(box.X + box.Width / 2);
  const int bottom = static_cast<int>(box.Y + box.Height / 2 + std::max(box.Width, box.Height) / 2 + 5 * 8);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(17, 8 * 1.1f));
  ASSERT_TRUE(font);
  std::map<std::string, int> best;
  for (const char* caption : {"1 OF 3", "2 OF 3", "3 OF 3", "0 OF 3", "2 OF 2"}) {
    Bitmap* alone = drawing.NewBitmap(std::string("caption ") + caption, kTw, kTh, ground);
    {
      Graphics g(alone);
      Gdiplus::SolidBrush brush{Gdiplus::Color(text)};
      g.DrawString(caption, font.get(), RectF(4, 4, kTw - 4, kTh - 4), nullptr, &brush);
    }
    const std::vector<bool> glyphs = InkMask(alone, text, ground);
    // Only the text's own box is compared: the caption's box around it is small.
    int left = kTw, top = kTh, right = 0, lower = 0;
    for (int ty = 0; ty < kTh; ++ty)
      for (int tx = 0; tx < kTw; ++tx)
        if (glyphs[static_cast<size_t>(ty) * kTw + tx]) {
          left = std::min(left, tx);
          right = std::max(right, tx);
          top = std::min(top, ty);
          lower = std::max(lower, ty);
        }
    ASSERT_LT(left, right) << caption;
    int score = kTw * kTh;
    for (int y = std::max(0, bottom - 40); y <= std::min(kH - kTh, bottom); ++y)
      for (int x = std::max(0, centreX - 70); x <= std::min(kW - kTw, centreX + 10); ++x) {
        int misses = 0;
        for (int ty = top; ty <= lower && misses < score; ++ty)
          for (int tx = left; tx <= right; ++tx)
            misses += glyphs[static_cast<size_t>(ty) * kTw + tx] != ink[static_cast<size_t>(y + ty) * kW + x + tx];
        score = std::min(score, misses);
      }
    best[caption] = score;
  }
  for (const auto& [caption, score] : best) {
    if (caption == "2 OF 3") continue;
    EXPECT_LT(best["2 OF 3"] * 3, score) << caption << " against 2 OF 3: " << best["2 OF 3"];
  }
}

TEST_F(DrawingTest, CopyBadgeDiscInTheSyncOrTheOutOfSyncColours) {
  CInstCustom* m = Module(root, 20, 10);
  m->SetSize(Gdiplus::SizeF(8, 4));
  CInstCustom* other = Module(root, 2, 2);
  for (CInstCustom* c : {m, other}) c->SetSyncId(3);
  view.SetSelected(CInstHandle(m), true);
  const RectF box = CInstHandle(m).GetScaledRect(8);
  const PointF centre(box.X + box.Width / 2, box.Y + box.Height / 2);
  const float radius = std::max(box.Width, box.Height) / 2 + 5 * 8;
  // Inside the disc, left of the module and clear of the caption and the message.
  const int x = static_cast<int>(centre.X - radius + 6), y = static_cast<int>(centre.Y);
  Bitmap* plain = Paint("no-badge", 400, 260);
  const ARGB under = plain->GetPixel(x, y).GetValue();
  // Stepping from the other copy to m; a component inside the other copy breaks the match.
  auto stepToM = [&] {
    view.ClearFollowState();
    view.ClearSelection();
    view.SetSelected(CInstHandle(other), true);
    view.GoToNextEditBoxOrCopy(CInstHandle());
    ASSERT_EQ(view.GetSyncStepState().current, m);
  };
  for (bool outOfSync : {false, true}) {
    if (outOfSync) Value(other);
    stepToM();
    ASSERT_EQ(view.GetSyncStepState().outOfSync, outOfSync);
    Bitmap* bitmap = Paint(outOfSync ? "out-of-sync" : "in-sync", 400, 260);
    EXPECT_PIXEL_NEAR(bitmap, x, y, twtest::SourceOver(Theme(outOfSync ? 40 : 33), under), 2);
  }
  // A copy reached in another module gets no badge in the shown one.
  CInstCustom* inner = Module(Module(root, 60, 40), 1, 1);
  inner->SetSyncId(3);
  view.ClearFollowState();
  view.ClearSelection();
  view.SetSelected(CInstHandle(m), true);
  view.GoToPreviousEditBoxOrCopy(CInstHandle());
  ASSERT_EQ(view.GetSyncStepState().current, inner);
  engine->SetCurrentModule(root);
  view.ClearSelection();
  view.SetSelected(CInstHandle(m), true);
  Bitmap* bitmap = Paint("elsewhere", 400, 260);
  EXPECT_PIXEL_NEAR(bitmap, x, y, under, 0);
}

}  // namespace
