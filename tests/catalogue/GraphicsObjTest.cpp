/*
 * Checks through Box, a subclass that draws nothing, that CGraphicsObj setters report whether they
 * changed anything and that its hit test respects edges and visibility.
 */
#include <gtest/gtest.h>

#include "catalogue/GraphicsObj.h"

namespace {
class Box : public CGraphicsObj {
 public:
  explicit Box(const Gdiplus::RectF& r) : CGraphicsObj(r) {}
  void Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) override {}
};
}  // namespace

TEST(GraphicsObj, SetRectAndSetVisibleReportChanges) {
  Box box(Gdiplus::RectF(1, 2, 3, 4));
  EXPECT_EQ(box.GetId(), 0);
  EXPECT_FALSE(box.SetRect(Gdiplus::RectF(1, 2, 3, 4)));
  // Only the height differs, 4 against 5, and that is enough to count as a change.
  EXPECT_TRUE(box.SetRect(Gdiplus::RectF(1, 2, 3, 5)));
  EXPECT_TRUE(box.GetRect().Equals(Gdiplus::RectF(1, 2, 3, 5)));
  EXPECT_TRUE(box.GetSize(nullptr).Equals(Gdiplus::SizeF(3, 5)));
  EXPECT_FALSE(box.SetVisible(true));
  EXPECT_TRUE(box.SetVisible(false));
  EXPECT_FALSE(box.IsVisible());
}

TEST(GraphicsObj, HitTestExcludesRightAndBottomEdgesAndInvisible) {
  Box box(Gdiplus::RectF(1, 1, 2, 2));
  EXPECT_EQ(box.HitTest({1, 1}), &box);
  EXPECT_EQ(box.HitTest({2.9f, 2.9f}), &box);
  // The box spans 1 to 3 both ways; left and top edges belong to it, while 3 is already outside.
  EXPECT_EQ(box.HitTest({3, 2}), nullptr);
  EXPECT_EQ(box.HitTest({2, 3}), nullptr);
  EXPECT_EQ(box.HitTest({0.9f, 2}), nullptr);
  box.SetVisible(false);
  EXPECT_EQ(box.HitTest({2, 2}), nullptr);
}
