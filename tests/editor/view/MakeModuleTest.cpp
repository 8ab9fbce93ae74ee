// Making a module from components: copies laid out inside, one module input per outside output
// that feeds the group, one module output per outside input the group feeds.
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

class MakeModuleTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    root->SetZoom(8.0f);
  }
  static CInstCustom* AsModule(const CInstHandle& h) { return h.IsModule() ? static_cast<CInstCustom*>(h.inst) : nullptr; }
  template <typename T>
  static std::vector<T*> ChildrenOf(CInstCustom* m) {
    std::vector<T*> found;
    for (CInst* child : m->GetContents()->GetChildren())
      if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    return found;
  }
};

TEST_F(MakeModuleTest, UnlinkedGroupIsCopiedToTheTopLeftOfTheModule) {
  EXPECT_TRUE(view.MakeModuleFromSelection({}).IsEmpty());
  ValueInst* a = Value(root, 30, 20);
  ValueInst* b = Value(root, 40, 25);
  CInstCustom* m = AsModule(view.MakeModuleFromSelection({CInstHandle(a), CInstHandle(b)}));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetParent(), root);
  EXPECT_EQ(m->GetY(), 20);
  const std::vector<CInst*>& copies = m->GetContents()->GetChildren();
  ASSERT_EQ(copies.size(), 2u);
  // Their common bounds start at grid position (20, 3); they keep their distance.
  EXPECT_EQ(CInstHandle(copies[0]).GetRect().x, 20);
  EXPECT_EQ(CInstHandle(copies[0]).GetRect().y, 3);
  EXPECT_EQ(copies[1]->GetX() - copies[0]->GetX(), 10);
  EXPECT_EQ(copies[1]->GetY() - copies[0]->GetY(), 5);
  EXPECT_EQ(m->GetInputCount() + m->GetOutputCount(), 0);
  // The originals stay where they were; taking them out is the caller's.
  EXPECT_EQ(root->GetChildCount(), 3);
  // A group at the left edge: the module's left edge stops one grid unit from it.
  ValueInst* edge = Value(root, 0, 40);
  CInstCustom* m2 = AsModule(view.MakeModuleFromSelection({CInstHandle(edge)}));
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->GetX(), 1);
}

TEST_F(MakeModuleTest, BoundaryLinksBecomeModuleConnectors) {
  ValueInst* source = Value(root, 0, 0);
  ValueInst* m1 = Value(root, 30, 0);
  ValueInst* m2 = Value(root, 30, 10);
  ValueInst* m3 = Value(root, 30, 20);
  ValueInst* sink = Value(root, 60, 0);
  for (ValueInst* member : {m1, m2, m3}) root->LinkChildren(source, 0, member, 0);
  root->LinkChildren(m1, 0, sink, 0);
  root->LinkChildren(m2, 0, sink, 0);
  root->LinkChildren(m1, 0, m2, 0);  // inside the group
  CInstCustom* m = AsModule(view.MakeModuleFromSelection({CInstHandle(m1), CInstHandle(m2), CInstHandle(m3)}));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetInputCount(), 1);
  ASSERT_EQ(m->GetOutputCount(), 1);
  const std::vector<CInstAllIn*> ins = ChildrenOf<CInstAllIn>(m);
  const std::vector<CInstAllOut*> outs = ChildrenOf<CInstAllOut>(m);
  ASSERT_EQ(ins.size(), 1u);
  ASSERT_EQ(outs.size(), 1u);
  // The input stands in its column left of the copies, the output right of them.
  EXPECT_EQ(ins[0]->GetX(), 4);
  EXPECT_EQ(ins[0]->GetY(), 4);
  EXPECT_EQ(outs[0]->GetY(), 4);
  EXPECT_GT(outs[0]->GetX(), 20);
  // One inside link from the module input to each of the three copies, two into the output.
  EXPECT_EQ(ins[0]->GetOutputs()[0]->GetLinkCount(), 3);
  EXPECT_EQ(outs[0]->GetInputs()[0]->GetLinkCount(), 2);
  // Outside: the source feeds the module once more, the module feeds the sink once.
  EXPECT_EQ(source->GetOutputs()[0]->GetLinkCount(), 4);
  EXPECT_EQ(m->GetInputs()[0]->GetLinkCount(), 1);
  EXPECT_EQ(m->GetOutputs()[0]->GetLinkCount(), 1);
  EXPECT_EQ(sink->GetInputs()[0]->GetLinkCount(), 3);
  // The inside link among the members was copied: four copy-to-copy or boundary links besides.
  EXPECT_EQ(m->GetContents()->GetLinks().size(), 6u);
}

}  // namespace
