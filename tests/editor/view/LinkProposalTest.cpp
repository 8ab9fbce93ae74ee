// Links the view proposes: between connectors under two points, to close neighbours at the same
// height, and along the columns of the selection.
#include "tests/editor/view/ViewTestKit.h"

namespace {

class LinkProposalTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    root->SetZoom(8.0f);
    Show(root);
  }
  using Pair = std::pair<CInst*, CInst*>;
  static std::vector<Pair> Pairs(const std::vector<SLinkCandidate>& candidates) {
    std::vector<Pair> pairs;
    for (const SLinkCandidate& c : candidates) pairs.emplace_back(c.source.inst, c.target.inst);
    return pairs;
  }
};

TEST_F(LinkProposalTest, ChainsRunColumnByColumn) {
  ValueInst* a = Value(root, 0, 0);
  ValueInst* b = Value(root, 20, 0);
  ValueInst* c = Value(root, 20, 10);
  view.SelectHandles({CInstHandle(c), CInstHandle(a), CInstHandle(b)});
  EXPECT_EQ(Pairs(view.ProposeChainLinks()), (std::vector<Pair>{{a, b}, {a, c}}));
  // Two in the first column: the first links to the next column's first, the last to all of it.
  ValueInst* a2 = Value(root, 0, 10);
  view.SelectHandles({CInstHandle(a), CInstHandle(a2), CInstHandle(b), CInstHandle(c)});
  const std::vector<SLinkCandidate> chain = view.ProposeChainLinks();
  EXPECT_EQ(Pairs(chain), (std::vector<Pair>{{a, b}, {a2, b}, {a2, c}}));
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0].sourceIndex, 1);  // the output, after the one input
  EXPECT_EQ(chain[0].targetIndex, 0);
  // A component whose only output is linked already gets nothing.
  root->LinkChildren(a, 0, c, 0);
  EXPECT_EQ(Pairs(view.ProposeChainLinks()), (std::vector<Pair>{{a2, b}}));
}

TEST_F(LinkProposalTest, NeighboursAtTheSameHeightAreProposed) {
  ValueInst* left = Value(root, 0, 0);
  const int width = CInstHandle(left).GetRect().width;
  ValueInst* h = Value(root, width + 2, 0);
  ValueInst* right = Value(root, 2 * width + 4, 0);
  Value(root, 0, 20);  // not beside it
  EXPECT_EQ(Pairs(view.FindLinkFromLeft(CInstHandle(h))), (std::vector<Pair>{{left, h}}));
  EXPECT_EQ(Pairs(view.FindLinkToRight(CInstHandle(h))), (std::vector<Pair>{{h, right}}));
  EXPECT_EQ(Pairs(view.ProposeAutoLinks({CInstHandle(h)})), (std::vector<Pair>{{left, h}, {h, right}}));
  // Existing links are not proposed again; neither is a neighbour beyond the proximity.
  root->LinkChildren(left, 0, h, 0);
  EXPECT_TRUE(view.FindLinkFromLeft(CInstHandle(h)).empty());
  ValueInst* far = Value(root, 200, 0);
  EXPECT_TRUE(view.FindLinkToRight(CInstHandle(far)).empty());
  // Two points over an output and an input.
  const CInstHandle l(left), r(right);
  const Gdiplus::RectF out = CInstHandle(h).GetPinRect(1, 8.0f), in = r.GetPinRect(0, 8.0f);
  const Gdiplus::PointF from(out.X + 1, out.Y + 1), to(in.X + 1, in.Y + 1);
  EXPECT_TRUE(view.CanLinkAtPoints(from, to, false));
  root->LinkChildren(h, 0, right, 0);
  EXPECT_FALSE(view.CanLinkAtPoints(from, to, false));
  EXPECT_TRUE(view.CanLinkAtPoints(from, to, true));
  EXPECT_FALSE(view.CanLinkAtPoints(from, Gdiplus::PointF(5000, 5000), true));
  (void)l;
}

}  // namespace
