// Requests along the View chain through a panel: drawing with its clip, the cached picture in the
// module box, mouse events, hit and GUI-item queries, redraws and window areas.
#include "tests/engine/panels/PanelTestKit.h"

namespace {

class ViewChainTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    panel = AddPanel(module);
    panel->SetViewRect(false, Gdiplus::RectF(2, 3, 10, 5));  // at (2, 3) in the parent's panel
    below = AddBelow(panel);
  }
  CInstModuleGui* panel = nullptr;
  ViewProbe* below = nullptr;
};

TEST_F(ViewChainTest, DrawingReachesThePrimitivesShiftedAndClipped) {
  Gdiplus::Bitmap bitmap(200, 200);
  Gdiplus::Graphics g(&bitmap);
  // Scale 8: the panel covers pixels (16, 24) .. (96, 64) of the parent; the parent's origin is (4, 4).
  const Gdiplus::RectF clip(0, 0, 40, 40);
  panel->L2R_TriggerId4(100, &g, 4, 4, 8.0f, 0, &clip);
  ASSERT_EQ(below->draws.size(), 1u);
  const DrawCall& call = below->draws[0];
  EXPECT_EQ(call.x, 4.0f - 16.0f);
  EXPECT_EQ(call.y, 4.0f - 24.0f);
  EXPECT_EQ(call.scale, 8.0f);
  ASSERT_TRUE(call.hasClip);
  EXPECT_TRUE(RectIs(call.clip, 0, 0, 24, 16));  // (16, 24, 24, 16) relative to the panel's corner
  // The graphics clip: the drawn part less the origin, one pixel wider and higher at scale 8.
  EXPECT_TRUE(RectIs(call.graphicsClip, 12, 20, 25, 17));
  // The clip of the graphics is given back.
  Gdiplus::RectF after;
  g.GetClipBounds(&after);
  EXPECT_GE(after.Width, 200.0f);
  // The same request over a second link draws once; a clip outside the panel draws nothing.
  panel->L2R_TriggerId4(100, &g, 4, 4, 8.0f, 0, &clip);
  const Gdiplus::RectF outside(100, 100, 10, 10);
  panel->L2R_TriggerId4(101, &g, 4, 4, 8.0f, 0, &outside);
  EXPECT_EQ(below->draws.size(), 1u);
  // At another scale the graphics clip grows by one pixel on every side first.
  panel->L2R_TriggerId4(102, &g, 0, 0, 4.0f, 0, nullptr);
  ASSERT_EQ(below->draws.size(), 2u);
  EXPECT_TRUE(RectIs(below->draws[1].clip, 0, 0, 40, 20));  // the whole panel
  EXPECT_TRUE(RectIs(below->draws[1].graphicsClip, 7, 11, 43, 23));
  // A panel switched off in its parent draws nothing.
  panel->SetShownInParent(0);
  panel->L2R_TriggerId4(103, &g, 0, 0, 4.0f, 0, nullptr);
  EXPECT_EQ(below->draws.size(), 2u);
}

TEST(PanelWithoutEngine, DrawsEveryRequestAgain) {
  CInstCustom m(1, nullptr, nullptr, 0, 0);
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, nullptr, &m, 0, 0);
  m.GetContents()->AddChild(panel);
  auto* probe = new ViewProbe(&m);
  m.GetContents()->AddChild(probe);
  m.LinkConnectors(panel->GetOutputAt(0), probe->AddIn());
  Gdiplus::Bitmap bitmap(50, 50);
  Gdiplus::Graphics g(&bitmap);
  panel->L2R_TriggerId4(7, &g, 0, 0, 8.0f, 0, nullptr);
  panel->L2R_TriggerId4(7, &g, 0, 0, 8.0f, 0, nullptr);
  EXPECT_EQ(probe->draws.size(), 2u);
}

TEST_F(ViewChainTest, ModuleBoxDrawsFromTheCachedPicture) {
  below->fill = true;
  Gdiplus::Bitmap target(300, 300);
  Gdiplus::Graphics g(&target);
  const Gdiplus::PointF position(20 + 1, 10 + 1);  // module position + view rectangle corner
  panel->DrawInModuleBox(position, &g, 4.0f, nullptr, true);
  ASSERT_NE(panel->GetCache(), nullptr);
  EXPECT_EQ(panel->GetCache()->GetWidth(), 40u);  // 10 x 4
  EXPECT_EQ(panel->GetCache()->GetHeight(), 20u);
  EXPECT_EQ(panel->GetCache()->GetPixel(5, 5).GetValue(), 0xFFFF0000u);
  EXPECT_EQ(target.GetPixel(84 + 1, 44 + 1).GetValue(), 0xFFFF0000u);  // the picture at (84, 44)
  EXPECT_EQ(target.GetPixel(84 + 41, 44 + 1).GetValue(), 0u);
  ASSERT_EQ(below->draws.size(), 1u);
  EXPECT_EQ(below->draws[0].x, 0.0f);
  // Live rendering off (the user drags): the picture is reused.
  engine.liveRendering = false;
  Gdiplus::Bitmap* cache = panel->GetCache();
  panel->DrawInModuleBox(position, &g, 4.0f, nullptr, true);
  EXPECT_EQ(below->draws.size(), 1u);
  EXPECT_EQ(panel->GetCache(), cache);
  // A new size rebuilds it even then.
  panel->DrawInModuleBox(position, &g, 8.0f, nullptr, true);
  EXPECT_EQ(below->draws.size(), 2u);
  EXPECT_EQ(panel->GetCache()->GetWidth(), 80u);
  // A clip copies only the clipped part.
  Gdiplus::Bitmap second(300, 300);
  Gdiplus::Graphics g2(&second);
  const Gdiplus::RectF clip(0, 0, 8, 8);
  panel->DrawInModuleBox(position, &g2, 8.0f, &clip, true);
  EXPECT_EQ(second.GetPixel(168 + 2, 88 + 2).GetValue(), 0xFFFF0000u);
  EXPECT_EQ(second.GetPixel(168 + 12, 88 + 2).GetValue(), 0u);
}

TEST_F(ViewChainTest, DirectDrawingTranslatesAndClipsTheGraphics) {
  below->fill = true;
  Gdiplus::Bitmap target(300, 300);
  Gdiplus::Graphics g(&target);
  panel->DrawInModuleBox(Gdiplus::PointF(21, 11), &g, 4.0f, nullptr, false);
  ASSERT_EQ(below->draws.size(), 1u);
  EXPECT_EQ(panel->GetCache(), nullptr);
  EXPECT_TRUE(RectIs(below->draws[0].graphicsClip, 0, 0, 40, 20));  // in the translated space
  EXPECT_EQ(target.GetPixel(85, 45).GetValue(), 0xFFFF0000u);
  EXPECT_EQ(target.GetPixel(83, 45).GetValue(), 0u);
  EXPECT_EQ(target.GetPixel(125, 45).GetValue(), 0u);
  Gdiplus::Matrix transform;
  g.GetTransform(&transform);
  EXPECT_TRUE(transform.IsIdentity());
}

TEST_F(ViewChainTest, MouseEventsFromTheParentByKind) {
  struct Case {
    int32_t kind;
    Gdiplus::PointF point;  // in the parent's panel; the panel lies at (2, 3) .. (12, 8)
    bool passesMoves;
    bool reaches;
  };
  const Case cases[] = {
      {GMEK_LeftDown, {2, 3}, false, true},   // left and top inclusive
      {GMEK_LeftDown, {12, 5}, false, false}, // right exclusive
      {GMEK_LeftDown, {5, 8}, false, false},  // bottom exclusive
      {GMEK_Move, {5, 5}, false, false},
      {GMEK_Move, {5, 5}, true, true},
      {GMEK_FilesDropped, {50, 50}, false, true},
      {GMEK_FilesDragOver, {50, 50}, false, true},
      {GMEK_CapturedMove, {5, 5}, false, false},  // no capture link
  };
  ViewProbe* moves = AddBoolean(panel, 1, false);
  for (const Case& c : cases) {
    below->mouse.clear();
    moves->flag = c.passesMoves;
    CGuiMouseEvent event;
    event.kind = c.kind;
    event.position = c.point;
    panel->L2R_TriggerId3(panel->NewTriggerId(), &event, 0);
    EXPECT_EQ(below->mouse.size(), c.reaches ? 1u : 0u) << c.kind << " " << c.point.X << "," << c.point.Y;
    if (c.reaches) {
      EXPECT_EQ(below->mousePositions.back().X, c.point.X - 2);
      EXPECT_EQ(below->mousePositions.back().Y, c.point.Y - 3);
    }
    EXPECT_EQ(event.position.X, c.point.X);  // given back
  }
  // A capture taken below routes captured moves to that link only, until released.
  below->mouse.clear();
  CLink* link = panel->GetOutputAt(0)->GetLinkAt(0);
  ViewProbe* above = AddAbove(panel);
  below->GetInput(0)->R2L_CaptureMouse(panel->NewTriggerId());
  EXPECT_EQ(panel->GetCaptureLink(), link);
  EXPECT_EQ(above->captures, 1);
  CGuiMouseEvent drag;
  drag.kind = GMEK_CapturedMove;
  drag.position = Gdiplus::PointF(90, 90);
  panel->L2R_TriggerId3(panel->NewTriggerId(), &drag, 0);
  EXPECT_EQ(below->mouse.size(), 1u);
  below->GetInput(0)->R2L_ReleaseMouse(panel->NewTriggerId());
  EXPECT_EQ(panel->GetCaptureLink(), nullptr);
  panel->L2R_TriggerId3(panel->NewTriggerId(), &drag, 0);
  EXPECT_EQ(below->mouse.size(), 1u);
}

TEST_F(ViewChainTest, MouseFromTheEditorPassesMovesOnlyWhenAsked) {
  CGuiMouseEvent event;
  event.kind = GMEK_Move;
  event.position = Gdiplus::PointF(25, 13);  // grid units in the module's schematic
  module->OnMouseEvent(&event);
  EXPECT_EQ(engine.underMouse, panel);
  EXPECT_TRUE(below->mouse.empty());
  event.kind = GMEK_LeftDown;
  module->OnMouseEvent(&event);
  ASSERT_EQ(below->mouse.size(), 1u);
  // Less module position (20, 10) and view corner (1, 1).
  EXPECT_EQ(below->mousePositions[0].X, 4.0f);
  EXPECT_EQ(below->mousePositions[0].Y, 2.0f);
  EXPECT_EQ(event.position.X, 25.0f);
  // The panel of an automatic set passes moves without a link on input 1.
  CInstCustom* other = AddModule(root);
  other->UpdateAutoFrontPanel();
  CInstModuleGui* automatic = other->GetAutoFrontPanelGui();
  EXPECT_TRUE(automatic->PassesMouseMoves());
  EXPECT_FALSE(panel->PassesMouseMoves());
}

TEST_F(ViewChainTest, HitQueriesCountBothEdgesAndRepeatedIdsOnce) {
  EXPECT_EQ(panel->L2R_GetMousePositionInfo(500, Gdiplus::PointF(12, 8), 0), below->hit);
  ASSERT_EQ(below->hitPoints.size(), 1u);
  EXPECT_EQ(below->hitPoints[0].X, 10.0f);
  EXPECT_EQ(panel->L2R_GetMousePositionInfo(500, Gdiplus::PointF(5, 5), 0), nullptr);  // same id
  EXPECT_EQ(panel->L2R_GetMousePositionInfo(501, Gdiplus::PointF(12.5f, 5), 0), nullptr);
  EXPECT_EQ(panel->FindItemAt(Gdiplus::PointF(1, 1)), below->hit);
}

TEST_F(ViewChainTest, GuiItemsNameThePanelOncePerRequest) {
  CGuiItemList items;
  panel->L2R_GetGuiItems(600, &items, 0);
  panel->L2R_GetGuiItems(600, &items, 0);
  ASSERT_EQ(items.GetCount(), 1u);
  EXPECT_EQ(items.Items()[0].item, panel);
  EXPECT_TRUE(items.Items()[0].subItems.empty());
  panel->SetShownInParent(0);
  panel->L2R_GetGuiItems(601, &items, 0);
  EXPECT_EQ(items.GetCount(), 1u);
  // The module asks a panel that is linked below a panel, as a sub-module's panel would be.
  CInstCustom* inner = AddModule(root);
  CInstModuleGui* outer = AddPanel(inner);
  CInstModuleGui* sub = AddPanel(inner);
  Connect(inner, outer->GetOutputAt(0), sub->GetInput(0));
  CGuiItemList collected;
  EXPECT_TRUE(inner->GetPanelGuiItems(collected, true, false));
  ASSERT_EQ(collected.GetCount(), 1u);
  EXPECT_EQ(collected.Items()[0].item, sub);
}

TEST_F(ViewChainTest, RedrawsGoUpAndIntoTheSchematicView) {
  ViewProbe* above = AddAbove(panel);
  FakeWindow window;
  panel->R2L_RedrawView(panel->NewTriggerId(), 0);
  ASSERT_EQ(above->redraws.size(), 1u);
  EXPECT_TRUE(RectIs(above->redraws[0], 2, 3, 10, 5));
  EXPECT_TRUE(engine.redraws.empty());  // no schematic window
  engine.window = &window;
  Gdiplus::RectF area(1, 1, 2, 2);
  panel->R2L_RedrawViewArea(panel->NewTriggerId(), &area, 0);
  EXPECT_EQ(engine.redraws, std::vector<CInst*>{module});
  engine.suspend = 1;
  panel->R2L_RedrawViewArea(panel->NewTriggerId(), &area, 0);
  EXPECT_EQ(engine.redraws.size(), 1u);
  engine.suspend = 0;
  Gdiplus::RectF empty(1, 1, 0, 2);
  panel->R2L_RedrawViewArea(panel->NewTriggerId(), &empty, 0);
  EXPECT_EQ(engine.redraws.size(), 1u);
  EXPECT_EQ(above->redraws.size(), 3u);
}

TEST_F(ViewChainTest, WindowAreaOfAPanelShownInTheSchematic) {
  ViewProbe* above = AddAbove(panel);
  FakeWindow window;
  engine.window = &window;
  root->SetZoom(8.0f);
  root->SetViewOrigin(16, 8);
  Gdiplus::RectF rect(1, 1, 4, 2);
  // Not the panel under the mouse: the parent answers first.
  CSchematicControlArea parentArea(above);
  above->wndArea = &parentArea;
  EXPECT_EQ(panel->R2L_GetWndArea(panel->NewTriggerId(), &rect, 8.0f, 0), &parentArea);
  EXPECT_TRUE(RectIs(above->wndRects[0], 3, 4, 4, 2));
  // Under the mouse: the window rectangle of the panel in the module box.
  engine.underMouse = panel;
  CWndArea* area = panel->R2L_GetWndArea(panel->NewTriggerId(), &rect, 8.0f, 0);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetOwner(), panel);
  EXPECT_EQ(area->GetParent(), window.controlParent);
  // (1 + 20 + 1) x 8 - 16, (1 + 10 + 1) x 8 - 8
  EXPECT_TRUE(RectIs(area->GetRect(), 160, 88, 32, 16));
  engine.window = nullptr;
  EXPECT_EQ(panel->R2L_GetWndArea(panel->NewTriggerId(), &rect, 8.0f, 0), nullptr);
}

TEST_F(ViewChainTest, DeletedPanelIsNoLongerUnderTheMouse) {
  CGuiMouseEvent event;
  module->OnMouseEvent(&event);
  ASSERT_EQ(engine.underMouse, panel);
  module->GetContents()->RemoveChild(panel);
  delete panel;
  EXPECT_EQ(engine.underMouse, nullptr);
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);
}

}  // namespace
