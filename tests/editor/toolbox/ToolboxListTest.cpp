// The toolbox's item list: row layout, the scroll range and fractions, scrolling to an item with
// its animation, painting at the truncated offset, the badge, the loading text and progress bar,
// module instances kept only near the visible area, the current item, and the mouse.
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/toolbox/ToolboxPanes.h"
#include "editor/view/SchematicView.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"
#include "theme/themes/Theme.h"

using Gdiplus::RectF;

namespace {

// A listed primitive type with inputs that the toolbox can make.
int ListPlainType() {
  for (int id = 2; id < kPrimitiveTypeSlots; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    if (s && (s->m_flags & PSF_ListedInToolbox) && (s->m_flags & PSF_Flag4) == 0 && !s->m_inputs.empty() &&
        std::unique_ptr<CInst>(CreateDetachedPrimitive(id)))
      return id;
  }
  return 0;
}

// An item that records the offsets it is drawn at.
class ListRecordingItem : public CGOToolboxItem {
 public:
  using CGOToolboxItem::CGOToolboxItem;
  void Draw(Gdiplus::Graphics*, float, Gdiplus::PointF offset) override { drawnAt.push_back(offset.Y); }
  std::vector<float> drawnAt;
};

class ToolboxListTest : public ToolboxTest {
 protected:
  CToolboxList* List() { return toolbox->GetList(); }
  // The list alone at w x h, pictures off: every row is 21 pixels high.
  void SizeList(int w, int h) {
    CAppSettings::Instance().m_showFilterPane = false;
    List()->SetPictureScale(0.0f);
    List()->GetWindow()->Move(CRect(0, 39, w, 39 + h));
  }
  std::vector<CGOToolboxItem*> MakeItems(int n) {
    std::vector<CGOToolboxItem*> items;
    for (int i = 0; i < n; ++i) {
      char name[16];
      snprintf(name, sizeof name, "item%03d", i);
      items.push_back(AddModuleItem(name));
    }
    return items;
  }
  static Gdiplus::ARGB Pixel(Gdiplus::Bitmap& bmp, int x, int y) {
    Gdiplus::Color c;
    bmp.GetPixel(x, y, &c);
    return c.GetValue();
  }
  bool filterPane = CAppSettings::Instance().m_showFilterPane;
  void TearDown() override {
    CAppSettings::Instance().m_showFilterPane = filterPane;
    ToolboxTest::TearDown();
  }
};

TEST_F(ToolboxListTest, RowsAndScrollRange) {
  SizeList(300, 300);
  const std::vector<CGOToolboxItem*> items = MakeItems(48);
  List()->SetItems(items);
  for (int i : {0, 1, 47}) {
    const RectF r = items[i]->GetRect();
    EXPECT_EQ(r.X, 0.0f);
    EXPECT_EQ(r.Y, 21.0f * i);
    EXPECT_EQ(r.Width, 300.0f);
    EXPECT_EQ(r.Height, 21.0f);
  }
  EXPECT_EQ(List()->GetContentHeight(), 1008.0f);
  EXPECT_FLOAT_EQ(List()->GetVisibleFraction(), 300.0f / 1008.0f);
  EXPECT_FLOAT_EQ(List()->GetRowsPerPage(), 300.0f / 21.0f);
  EXPECT_TRUE(List()->ScrollBar().GetRect().Equals(RectF(290, 0, 10, 300)));
  struct Case {
    float set, offset, fraction;
  };
  const Case cases[] = {{-800, -708, 1}, {100, 0, 0}, {-354, -354, 0.5f}, {-708, -708, 1}};
  for (const Case& k : cases) {
    List()->SetScrollOffset(k.set);
    EXPECT_EQ(List()->GetScrollOffset(), k.offset) << k.set;
    EXPECT_FLOAT_EQ(List()->GetScrollFraction(), k.fraction) << k.set;
  }
  // Content that fits (9 rows, 189 pixels): the only offset is 0.
  List()->SetItems({items.begin(), items.begin() + 9});
  List()->SetScrollOffset(-50);
  EXPECT_EQ(List()->GetScrollOffset(), 0.0f);
  EXPECT_EQ(List()->GetScrollFraction(), 0.0f);
  EXPECT_EQ(List()->GetVisibleFraction(), 1.0f);
  EXPECT_EQ(List()->ScrollFraction(-50), 0.0f);
  List()->SetItems({});
  EXPECT_EQ(List()->ScrollFraction(-50), 0.0f);
  EXPECT_EQ(List()->GetRowsPerPage(), 0.0f);
}

TEST_F(ToolboxListTest, ScrollToItemAndItsAnimation) {
  SizeList(300, 300);
  const std::vector<CGOToolboxItem*> items = MakeItems(48);
  List()->SetItems(items);
  // Row 24 at y 504, 21 high, below the window: the target is 300 - 525 = -225, reached in five
  // repaints, each step twice a tenth.
  List()->ClearRepaintOffsets();
  List()->ScrollToItem(items[24], true);
  EXPECT_EQ(List()->GetRepaintOffsets(), (std::vector<float>{-45, -90, -135, -180, -225}));
  // A row wholly visible: nothing moves.
  List()->ScrollToItem(items[20], true);
  EXPECT_EQ(List()->GetScrollOffset(), -225.0f);
  // A row above: its top at the window's top, at once without animation.
  List()->ClearRepaintOffsets();
  List()->ScrollToItem(items[2], false);
  EXPECT_EQ(List()->GetScrollOffset(), -42.0f);
  EXPECT_EQ(List()->GetRepaintOffsets(), (std::vector<float>{-42}));
  // The clamp ends a smooth scroll early.
  List()->SetScrollOffset(0);
  List()->ClearRepaintOffsets();
  EXPECT_EQ(List()->SmoothScroll(-100, -10), 0.0f);
  EXPECT_EQ(List()->GetRepaintOffsets().size(), 1u);
  // Making an item current scrolls to it; an item that is not shown clears the current item.
  List()->ClearCurrentChanged();
  List()->SetCurrentItem(items[30], false);
  EXPECT_EQ(List()->GetCurrentItem(), items[30]);
  EXPECT_EQ(List()->GetScrollOffset(), 300.0f - 651.0f);
  EXPECT_TRUE(List()->HasCurrentChanged());
  List()->ClearCurrentChanged();
  CGOToolboxItem* other = ModuleItem("elsewhere");
  List()->SetCurrentItem(other, false);
  EXPECT_EQ(List()->GetCurrentItem(), nullptr);
  EXPECT_TRUE(List()->HasCurrentChanged());
  delete other;
  // A new list without the current item forgets it.
  List()->SetCurrentItem(items[1], false);
  List()->SetItems({items[2]});
  EXPECT_EQ(List()->GetCurrentItem(), nullptr);
}

TEST_F(ToolboxListTest, RowsPaintAtTheTruncatedOffsetAndStopBelowTheWindow) {
  SizeList(300, 300);
  std::vector<CGOToolboxItem*> items;
  for (int i = 0; i < 40; ++i) {
    auto* item = new ListRecordingItem(toolbox.get(), new CModule("row", Module(root)));
    toolbox->AppendCatalogueItem(item);
    items.push_back(item);
  }
  List()->SetItems(items);
  List()->SetScrollOffset(-12.7f);
  Gdiplus::Bitmap bmp(300, 300, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bmp);
  List()->PaintItems(g);
  // Rows 0 to 14 overlap the window at 12 pixels up (row 14 at 294 - 12 = 282); row 15 at 303 ends
  // the walk.
  for (int i = 0; i < 40; ++i) {
    auto* item = static_cast<ListRecordingItem*>(items[i]);
    EXPECT_EQ(item->drawnAt, i < 15 ? std::vector<float>{-12} : std::vector<float>{}) << i;
  }
}

TEST_F(ToolboxListTest, BadgeLoadingTextAndProgress) {
  SizeList(300, 300);
  List()->SetItems(MakeItems(3));
  const RectF badge = List()->Badge().GetRect();
  EXPECT_TRUE(List()->Badge().IsVisible());
  EXPECT_EQ(badge.X, 300 - badge.Width - 25);
  EXPECT_EQ(badge.Y, 0.0f);
  SizeList(30, 300);  // 30 - badge width - 25 is not above 10
  EXPECT_FALSE(List()->Badge().IsVisible());

  SizeList(300, 300);
  List()->SetItems({});
  auto paint = [&](float progress) {
    List()->SetProgress(progress);
    auto bmp = std::make_unique<Gdiplus::Bitmap>(300, 300, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(bmp.get());
    List()->Paint(g);
    return bmp;
  };
  const Gdiplus::ARGB background = GetUiThemeValue(358).m_argb, bar = GetUiThemeValue(359).m_argb;
  auto loading = paint(0.5f);
  EXPECT_EQ(Pixel(*loading, 1, 1), bar);
  EXPECT_EQ(Pixel(*loading, 148, 2), bar);
  EXPECT_EQ(Pixel(*loading, 152, 1), background);
  EXPECT_EQ(Pixel(*loading, 1, 3), background);
  auto done = paint(1.0f);
  EXPECT_EQ(Pixel(*done, 1, 1), background);
  // The two texts, centred: some pixels of the middle row differ from the background, and between
  // the two pictures.
  int loadingText = 0, doneText = 0, differ = 0;
  for (int y = 140; y < 160; ++y)
    for (int x = 0; x < 300; ++x) {
      loadingText += Pixel(*loading, x, y) != background;
      doneText += Pixel(*done, x, y) != background;
      differ += Pixel(*loading, x, y) != Pixel(*done, x, y);
    }
  EXPECT_GT(loadingText, 20);
  EXPECT_GT(doneText, 20);
  EXPECT_GT(differ, 20);
}

TEST_F(ToolboxListTest, ModuleInstancesOnlyNearTheVisibleArea) {
  SizeList(300, 300);
  const std::vector<CGOToolboxItem*> items = MakeItems(48);
  List()->SetItems(items);
  // The band from -300 to 600 keeps rows 0 to 28; row 40 (at 840) lies two list heights below.
  EXPECT_NE(items[5]->GetModule()->GetInstance(), nullptr);
  EXPECT_NE(items[28]->GetModule()->GetInstance(), nullptr);
  EXPECT_EQ(items[29]->GetModule()->GetInstance(), nullptr);
  EXPECT_EQ(items[40]->GetModule()->GetInstance(), nullptr);
  // Items that leave the list release theirs.
  List()->SetItems({items[0], items[1]});
  EXPECT_NE(items[1]->GetModule()->GetInstance(), nullptr);
  EXPECT_EQ(items[5]->GetModule()->GetInstance(), nullptr);
}

TEST_F(ToolboxListTest, TheStarTogglesTheFavourite) {
  SizeList(300, 300);
  const std::vector<CGOToolboxItem*> items = MakeItems(3);
  List()->SetItems(items);
  Window* w = List()->GetWindow();
  const RectF star = items[1]->FavouriteButton().GetRect();
  ASSERT_GT(star.Width, 0.0f);
  const CPoint at(static_cast<int>(star.X + star.Width / 2), static_cast<int>(star.Y + star.Height / 2));
  auto click = [&](CPoint down, CPoint up) {
    w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  };
  click(at, at);
  EXPECT_TRUE(items[1]->IsFavourite());
  EXPECT_EQ(List()->GetCurrentItem(), items[1]);
  EXPECT_EQ(List()->GetPressedButton(), nullptr);
  EXPECT_FALSE(items[1]->FavouriteButton().IsPressed());
  click(at, CPoint(at.x + 100, at.y));  // let go elsewhere: nothing changes
  EXPECT_TRUE(items[1]->IsFavourite());
  click(at, at);
  EXPECT_FALSE(items[1]->IsFavourite());
  // The favourites view drops an item as its star goes off.
  click(at, at);
  toolbox->SetViewMode(TVM_Favourites);
  toolbox->RebuildList(true);
  ASSERT_EQ(List()->GetItems().size(), 1u);
  const RectF first = List()->GetItems()[0]->FavouriteButton().GetRect();
  const CPoint top(static_cast<int>(first.X + first.Width / 2), static_cast<int>(first.Y + first.Height / 2));
  click(top, top);
  EXPECT_TRUE(List()->GetItems().empty());
  // The wheel scrolls a longer list.
  toolbox->SetViewMode(TVM_Catalogue);
  List()->SetItems(MakeItems(40));
  w->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(50, 50));
  EXPECT_EQ(List()->GetScrollOffset(), -60.0f);
}

TEST_F(ToolboxListTest, DraggingBetweenTheListAndTheSchematic) {
  Open();
  W()->Move(CRect(300, 0, 800, 600));
  wnd->SetToolbox(toolbox.get());
  SizeList(300, 300);  // the list at 0, 39 in the toolbox, which sits at 0, 0 in the host
  const int type = ListPlainType();
  ASSERT_NE(type, 0);
  CGOToolboxItem* item = AddPrimitiveItem(type);
  List()->SetItems({item});
  const size_t before = root->GetContents()->GetChildren().size();
  const size_t steps = wnd->GetUndoStack().GetDone().size();
  // A press that does not move far enough is no drag.
  HeadlessInput::MouseDown(host, CPoint(150, 49));
  HeadlessInput::MouseMove(host, CPoint(152, 50), MK_LBUTTON);
  HeadlessInput::MouseUp(host, CPoint(152, 50));
  EXPECT_EQ(root->GetContents()->GetChildren().size(), before);
  // Dragged onto the schematic window: one undoable drop at the release point, the primitive recent.
  HeadlessInput::MouseDown(host, CPoint(150, 49));
  HeadlessInput::MouseMove(host, CPoint(400, 100), MK_LBUTTON);
  EXPECT_TRUE(List()->IsDragging());
  HeadlessInput::MouseMove(host, CPoint(500, 160), MK_LBUTTON);
  HeadlessInput::MouseUp(host, CPoint(500, 160));
  EXPECT_FALSE(List()->IsDragging());
  const std::vector<CInst*>& children = root->GetContents()->GetChildren();
  ASSERT_EQ(children.size(), before + 1);
  EXPECT_EQ(children.back()->GetTypeId(), type);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), steps + 1);
  ASSERT_FALSE(toolbox->GetRecentItems().empty());
  EXPECT_EQ(toolbox->GetRecentItems()[0], item);
  // Dropped outside the schematic window (back on the list): nothing is placed.
  HeadlessInput::MouseDown(host, CPoint(150, 49));
  HeadlessInput::MouseMove(host, CPoint(150, 200), MK_LBUTTON);
  HeadlessInput::MouseUp(host, CPoint(150, 200));
  EXPECT_EQ(root->GetContents()->GetChildren().size(), before + 1);

  // A selected module dragged from the schematic onto the list goes into the toolbox; it stays put.
  CInstCustom* m = Module(root, 20, 20);
  m->SetLabel("Dragged Back");
  wnd->GetView().ClearSelection(true);
  wnd->GetView().SetSelected(CInstHandle(m), true);
  wnd->RedrawAll();
  const RectF r = m->GetRect(8.0f);
  const CPoint grab(300 + static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
  const size_t catalogue = toolbox->GetCatalogue().size();
  HeadlessInput::MouseDown(host, grab);
  HeadlessInput::MouseMove(host, CPoint(grab.x - 50, grab.y), MK_LBUTTON);
  HeadlessInput::MouseMove(host, CPoint(150, 200), MK_LBUTTON);
  HeadlessInput::MouseUp(host, CPoint(150, 200));
  ASSERT_EQ(toolbox->GetCatalogue().size(), catalogue + 1);
  EXPECT_EQ(toolbox->GetCatalogue().back()->GetName(), CString("Dragged Back"));
  EXPECT_EQ(m->GetX(), 20);
  EXPECT_EQ(m->GetY(), 20);
}

}  // namespace
