// Toolbox items: the row layout's worked numbers, the shortened name, the tag boxes that fit, the
// shortcut badge, the insert counter, the star's points and an item that stands for nothing.
#include "editor/toolbox/ToolboxItem.h"
#include "engine/modules/SchematicContents.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"
#include "theme/themes/ThemeFontCache.h"

namespace {

// A component without engine or parent whose size at scale 1 is given.
class ToolboxSizedInst : public CInst {
 public:
  ToolboxSizedInst(float w, float h) : CInst(240, nullptr, nullptr, 0, 0), m_w(w), m_h(h) {}
  Gdiplus::RectF GetRect(float scale) override { return Gdiplus::RectF(0, 0, m_w * scale, m_h * scale); }
  CString GetTypeName() override { return m_name; }
  CString m_name = "Sized";

 private:
  float m_w, m_h;
};

struct ToolboxLayoutCase {
  float w, h, scale, row;
  float height;
  bool compact;
  Gdiplus::RectF image;  // at position (0, 0)
};

}  // namespace

class ToolboxItemTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    bitmap = std::make_unique<Gdiplus::Bitmap>(400, 200);
    g = std::make_unique<Gdiplus::Graphics>(bitmap.get());
  }
  CGOToolboxItem* Sized(float w, float h) {
    auto* item = new CGOToolboxItem(toolbox.get(), new ToolboxSizedInst(w, h));
    toolbox->AppendCatalogueItem(item);
    return item;
  }
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  std::unique_ptr<Gdiplus::Graphics> g;
};

TEST_F(ToolboxItemTest, RowHeightAndPictureFollowScaleAndRoom) {
  const ToolboxLayoutCase cases[] = {
      // 10 x 5 at 4.75 in 300: room 276 takes 47.5; d = 23.75, H = 24 + 30; image 48 x 24 (47.5 would be
      // the width at d, the image takes pw x a / ph with a = 24).
      {10, 5, 4.75f, 300, 54, false, {12, 7, 48, 24}},
      // At 0.1: d = 0.5 is below 1.
      {10, 5, 0.1f, 300, 21, true, {}},
      // 200 wide in a 100 row at scale 1: the scale becomes 76 / 200 = 0.38, d = 19.
      {200, 50, 1.0f, 100, 49, false, {12, 7, 76, 19}},
      // No scale: compact.
      {10, 5, 0.0f, 300, 21, true, {}},
  };
  for (const ToolboxLayoutCase& c : cases) {
    CGOToolboxItem* item = Sized(c.w, c.h);
    ASSERT_TRUE(item->Layout(g.get(), Gdiplus::PointF(0, 0), c.row, c.scale));
    EXPECT_EQ(item->GetRect().Height, c.height) << c.w << " at " << c.scale;
    EXPECT_EQ(item->GetRect().Width, c.row);
    EXPECT_EQ(item->IsCompact(), c.compact);
    EXPECT_EQ(item->Image().IsVisible(), !c.compact);
    if (!c.compact) {
      const Gdiplus::RectF r = item->Image().GetRect();
      EXPECT_EQ(r.X, c.image.X);
      EXPECT_EQ(r.Y, c.image.Y);
      EXPECT_FLOAT_EQ(r.Width, c.image.Width);
      EXPECT_EQ(r.Height, c.image.Height);
    }
  }
  // The name row of the first case starts at 34 with height 20: the star is centred in it.
  CGOToolboxItem* first = Sized(10, 5);
  first->Layout(g.get(), Gdiplus::PointF(0, 100), 300, 4.75f);
  const Gdiplus::RectF star = first->FavouriteButton().GetRect();
  EXPECT_EQ(star.X, 7);
  EXPECT_EQ(star.Y, 100 + 34 + 4 - 1);
  EXPECT_EQ(star.Width, 12);
  // The tags take the rest of the row up to 19 pixels short of its right end, less the label.
  const Gdiplus::RectF tags = first->TagsPart().GetRect();
  EXPECT_EQ(tags.X + tags.Width, 300 - 12);
}

TEST_F(ToolboxItemTest, NameIsShortenedToWhatFits) {
  auto* inst = new ToolboxSizedInst(10, 5);
  inst->m_name = "abcdefghijklmnop";
  CGOToolboxItem item(toolbox.get(), inst);
  const std::shared_ptr<Gdiplus::Font> font = GetThemeFont(25, 10.0f);
  Gdiplus::RectF seven, eight;
  g->MeasureString("abcdefg...", font.get(), Gdiplus::RectF(0, 0, 1000, 1000), nullptr, &seven);
  g->MeasureString("abcdefgh...", font.get(), Gdiplus::RectF(0, 0, 1000, 1000), nullptr, &eight);
  ASSERT_LT(seven.Width, eight.Width);
  item.Label().Fit(g.get(), (seven.Width + eight.Width) / 2, 100);
  EXPECT_EQ(item.Label().GetShownText(), CString("abcdefg..."));
  EXPECT_FLOAT_EQ(item.Label().GetSize(nullptr).Width, seven.Width);
  // Nothing fits: the last fit stays.
  item.Label().Fit(g.get(), 1, 100);
  EXPECT_EQ(item.Label().GetShownText(), CString("abcdefg..."));
  // A row wide enough shows the whole name.
  item.Label().Fit(g.get(), 1000, 100);
  EXPECT_EQ(item.Label().GetShownText(), CString("abcdefghijklmnop"));
}

TEST_F(ToolboxItemTest, TagBoxesFillFromTheRightUntilOneDoesNotFit) {
  CGOToolboxItem* item = ModuleItem("tagged", {"a", "b", "c"});
  toolbox->AppendCatalogueItem(item);
  const std::shared_ptr<Gdiplus::Font> font = GetThemeFont(23, 9.0f);
  Gdiplus::RectF a, b;
  g->MeasureString("a", font.get(), Gdiplus::RectF(0, 0, 1000, 1000), nullptr, &a);
  g->MeasureString("b", font.get(), Gdiplus::RectF(0, 0, 1000, 1000), nullptr, &b);
  // Room for the add button (13), a and b with their gaps, and less than a third box.
  const float width = 13 + (a.Width + 2) + 2 + (b.Width + 2) + 2 + 3;
  item->TagsPart().SetRect(Gdiplus::RectF(10, 0, width, 20));
  item->TagsPart().Draw(g.get(), 1.0f, Gdiplus::PointF(0, 0));
  const std::vector<Gdiplus::RectF>& boxes = item->TagsPart().GetDrawnBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FLOAT_EQ(boxes[0].X + boxes[0].Width, 10 + width - 13);  // a at the right
  EXPECT_LT(boxes[1].X, boxes[0].X);                               // b to its left
  EXPECT_FLOAT_EQ(boxes[1].X + boxes[1].Width, boxes[0].X - 2);
  // The add button: a 10-pixel square at the right end, centred.
  const Gdiplus::RectF add = item->TagsPart().AddButton().GetRect();
  EXPECT_EQ(add.X, 10 + width - 10);
  EXPECT_EQ(add.Y, 5);
}

TEST_F(ToolboxItemTest, BadgesCounterAndStarGeometry) {
  const Gdiplus::SizeF badge = CGOToolboxItemShortcut::BadgeSize(Gdiplus::SizeF(7, 15));
  EXPECT_EQ(badge.Width, 12);
  EXPECT_EQ(badge.Height, 12);
  const Gdiplus::SizeF wide = CGOToolboxItemShortcut::BadgeSize(Gdiplus::SizeF(20, 15));
  EXPECT_EQ(wide.Width, 24);
  EXPECT_EQ(wide.Height, 12);

  CGOToolboxItem* item = Sized(10, 5);
  toolbox->SetInsertSelection(item, 1);
  EXPECT_TRUE(item->IsSelected());
  EXPECT_TRUE(item->GetFlag2());
  EXPECT_EQ(item->Counter().GetText(), CString(""));
  toolbox->SetInsertSelection(item, 3);
  EXPECT_EQ(item->Counter().GetText(), CString("+3"));
  EXPECT_EQ(item->GetInsertCount(), 3);
  toolbox->SetInsertSelection(nullptr, 0);
  EXPECT_FALSE(item->IsSelected());
  EXPECT_EQ(item->GetInsertCount(), 0);
  try {
    item->SetActive(true);
    ADD_FAILURE() << "an item's active state cannot be set";
  } catch (int code) {
    EXPECT_EQ(code, 42);
  }

  const std::vector<Gdiplus::PointF> star = CGOIconFavorite::StarPoints(Gdiplus::RectF(0, 0, 12, 12));
  ASSERT_EQ(star.size(), 10u);
  EXPECT_FLOAT_EQ(star[0].X, 6);  // the top
  EXPECT_FLOAT_EQ(star[0].Y, 0);
  EXPECT_FLOAT_EQ(star[2].Y, 4.5f);  // side points 1.5 above the centre
  EXPECT_FLOAT_EQ(star[8].Y, 4.5f);
  EXPECT_FLOAT_EQ(star[4].X, 6 + 3.9f);  // bottom points 3.9 either side
  EXPECT_FLOAT_EQ(star[6].X, 6 - 3.9f);
  EXPECT_FLOAT_EQ(star[1].Y, 4.5f);  // upper inner points on the side points' line
  EXPECT_FLOAT_EQ(star[9].Y, 4.5f);
  EXPECT_FLOAT_EQ(star[5].X, 6);  // the bottom inner point on the centre line
}

TEST_F(ToolboxItemTest, ItemOfNothingIsCompactAndNameless) {
  CGOToolboxItem item(toolbox.get(), static_cast<CInst*>(nullptr));
  EXPECT_EQ(item.GetPictureSize().Width, 0);
  EXPECT_EQ(item.GetPictureSize().Height, 0);
  item.Layout(g.get(), Gdiplus::PointF(0, 0), 300, 4.75f);
  EXPECT_TRUE(item.IsCompact());
  EXPECT_EQ(item.GetRect().Height, 21);
  EXPECT_TRUE(item.GetName().IsEmpty());
  EXPECT_EQ(item.GetTypeId(), 0);
  EXPECT_FALSE(item.Shortcut().IsVisible());
  // Drawn without a window attached: every row is hatched as not insertable, nothing fails.
  item.Draw(g.get(), 1.0f, Gdiplus::PointF(0, 0));
}

// A listed type whose component has no name text of its own (42, "Sin1") is named by its symbol:
// a row with a name, sorted and searched by it.
TEST_F(ToolboxItemTest, TypeWithoutANameTextTakesItsSymbolsName) {
  CInst* instance = CreateDetachedPrimitive(42);
  ASSERT_NE(instance, nullptr);
  ASSERT_TRUE(instance->GetTypeName().IsEmpty());
  CGOToolboxItem item(toolbox.get(), instance);
  EXPECT_EQ(item.GetName(), CString("Sin1"));
  EXPECT_EQ(item.GetSecondName(), CString("Sin1"));
}
