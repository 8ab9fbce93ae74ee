// Stepping through edit boxes, synchronised module copies and wireless partners, each step
// showing the module that holds the next one.
#include <algorithm>
#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

// The helpers build what the steps run through: copies that share a sync id, and wireless ends
// that pair up through an equal label and data type. The tests then compare what is selected and
// which module is shown.
class SteppingTest : public ViewTest {
 protected:
  CInstCustom* Copy(CInstCustom* parent, int16_t id) {
    CInstCustom* m = Module(parent);
    m->SetSyncId(id);
    return m;
  }
  // The type id decides how far the output reaches: the default serves receivers in the modules
  // below, while 419 below makes an output to the parent module.
  CInstWirelessOut* Out(CInstCustom* m, const char* label, int typeId = 401) {
    auto* out = Add(m, new CInstWirelessOut(typeId, m->GetSynth(), m, 0, 0));
    out->SetLabel(label);
    out->SetInputDataType(0, CT_Float);
    return out;
  }
  CInstWirelessIn* In(CInstCustom* m, const char* label) {
    auto* in = Add(m, new CInstWirelessIn(402, m->GetSynth(), m, 0, 0));
    in->SetLabel(label);
    in->SetOutputDataType(0, CT_Float);
    return in;
  }
  std::vector<CInst*> Selected() const { return view.GetSelectedInsts(); }
  CInst* Shown() const { return view.GetShownModule().inst; }
};

TEST_F(SteppingTest, SynchronisedCopiesInTreeOrderWithTheirCounter) {
  CInstCustom* a = Copy(root, 7);
  // b and c each sit in a module of their own, so a step has to change the shown module as well as
  // the selection.
  CInstCustom* b = Copy(Module(root), 7);
  CInstCustom* c = Copy(Module(root), 7);
  Value(c);  // c no longer has a's structure
  Show(root);
  view.SetSelected(CInstHandle(a), true);
  struct Step {
    CInst* selected;
    int shownNumber;
    bool outOfSync;
  } steps[] = {{b, 2, false}, {c, 3, true}, {a, 1, false}};
  for (const Step& s : steps) {
    // An empty handle means that the step starts from the current selection. From a the steps go
    // to b, to c and round to a again.
    view.GoToNextEditBoxOrCopy(CInstHandle());
    EXPECT_EQ(Selected(), (std::vector<CInst*>{s.selected}));
    EXPECT_EQ(Shown(), s.selected->GetParent());
    const SSyncStepState& state = view.GetSyncStepState();
    // The position counts from 0, the number shown from 1. The source stays a throughout, and only
    // c, with its additional value, is out of step with it.
    EXPECT_EQ(state.position + 1, s.shownNumber);
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(state.source, a);
    EXPECT_EQ(state.outOfSync, s.outOfSync);
  }
  // The badge around the shown copy widens the overlay to a disc 5 grid units beyond its box.
  view.GoToNextEditBoxOrCopy(CInstHandle());
  ASSERT_EQ(Selected(), (std::vector<CInst*>{b}));
  const float g = view.GetGridSize();
  const Gdiplus::RectF box = CInstHandle(b).GetScaledRect(g);
  // The disc is centred on the box, with half the longer side plus 5 grid units as radius. One
  // more grid unit is required below it.
  const float radius = std::max(box.Width, box.Height) / 2 + 5 * g;
  const Gdiplus::RectF overlay = view.GetOverlayBounds(false);
  EXPECT_LE(overlay.X, box.X + box.Width / 2 - radius);
  EXPECT_GE(overlay.Y + overlay.Height, box.Y + box.Height / 2 + radius + g);
  // Two steps lead from b over c back to a, where the backward step starts.
  view.GoToNextEditBoxOrCopy(CInstHandle());
  view.GoToNextEditBoxOrCopy(CInstHandle());
  // Backwards from a: the last copy, counted from the end.
  view.GoToPreviousEditBoxOrCopy(CInstHandle());
  EXPECT_EQ(Selected(), (std::vector<CInst*>{c}));
  EXPECT_EQ(view.GetSyncStepState().position, 2);
  view.ClearFollowState();
  EXPECT_EQ(view.GetSyncStepState().current, nullptr);
}

// The value component between the two boxes is no edit box and is passed over. Stepping wraps at
// both ends, and arriving at a box also starts its editing.
TEST_F(SteppingTest, EditBoxesWrapAround) {
  ProbeInst* e1 = Probe(root, 10, 0);
  Value(root, 15, 0);
  ProbeInst* e2 = Probe(root, 20, 0);
  e1->editBox = e2->editBox = true;
  Show(root);
  view.SetSelected(CInstHandle(e1), true);
  view.GoToNextEditBoxOrCopy(CInstHandle(e1));
  EXPECT_EQ(Selected(), (std::vector<CInst*>{e2}));
  EXPECT_EQ(e2->edits, 1);
  view.GoToNextEditBoxOrCopy(CInstHandle(e2));
  EXPECT_EQ(Selected(), (std::vector<CInst*>{e1}));
  view.GoToPreviousEditBoxOrCopy(CInstHandle(e1));
  EXPECT_EQ(Selected(), (std::vector<CInst*>{e2}));
  // Without a starting box: the first selected edit box; with one edit box only, a step stays.
  e1->editBox = false;
  const int redraws = window.redraws;
  // With e1 no longer an edit box, the step comes back to e2 itself and still redraws exactly
  // once.
  view.GoToNextEditBoxOrCopy(CInstHandle(e2));
  EXPECT_EQ(Selected(), (std::vector<CInst*>{e2}));
  EXPECT_EQ(window.redraws, redraws + 1);
}

TEST_F(SteppingTest, FollowingAWirelessOutputThroughItsReceiversAndBack) {
  CInstWirelessOut* out = Out(root, "k");
  CInstCustom* m1 = Module(root);
  CInstCustom* m2 = Module(root);
  CInstWirelessIn* r1 = In(m1, "k");
  CInstWirelessIn* r2 = In(m2, "k");
  // Outputs and receivers are joined only by this update, so it has to run after both ends exist.
  engine->UpdateWirelessReceivers();
  Show(root);
  int count = 0;
  bool isInput = true;
  EXPECT_EQ(view.GetFollowPosition(count, isInput), -1);
  // The first step names the output and starts the following; later steps pass an empty handle and
  // go on from the remembered place.
  view.GoToNextWirelessPartner(CInstHandle(out));
  ASSERT_TRUE(view.IsFollowingWireless());
  struct Step {
    CInst* selected;
    CInst* shown;
    // Position 0 is the output itself and the receivers count from 1. The count of 2 therefore
    // covers the receivers only.
    int position;
  } steps[] = {{r1, m1, 1}, {r2, m2, 2}, {out, root, 0}};
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) view.GoToNextWirelessPartner(CInstHandle());
    EXPECT_EQ(Selected(), (std::vector<CInst*>{steps[i].selected}));
    EXPECT_EQ(Shown(), steps[i].shown);
    EXPECT_EQ(view.GetFollowPosition(count, isInput), steps[i].position);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(isInput);
  }
  view.GoToPreviousWirelessPartner(CInstHandle());
  EXPECT_EQ(Selected(), (std::vector<CInst*>{r2}));
}

TEST_F(SteppingTest, AnUpLevelPartnerIsShownAsItsModule) {
  // An output to the parent module feeds the other modules of that parent.
  CInstCustom* outer = Module(root);
  CInstCustom* holder = Module(outer);
  Out(holder, "k", 419);
  CInstCustom* sibling = Module(outer);
  CInstWirelessIn* in = In(sibling, "k");
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(in->GetSources().size(), 1u);
  Show(sibling);
  view.GoToNextWirelessPartner(CInstHandle(in));
  EXPECT_EQ(Shown(), outer);
  // The shown module is outer, and the output lies one level deeper, so its holder is selected in
  // its place.
  EXPECT_EQ(Selected(), (std::vector<CInst*>{holder}));
}

}  // namespace

namespace {

// An edit that records the module pairs it is cloned for.
struct FakeAction {
  // The list owns the clones and the caller gets plain pointers, so these are valid only as long
  // as this edit lives. Null means that no clone is made for that copy.
  FakeAction* CloneFor(const CInstHandle& from, const CInstHandle& to) {
    if (to.inst == declined) return nullptr;
    clones.push_back(std::make_unique<FakeAction>());
    clones.back()->from = from.inst;
    clones.back()->to = to.inst;
    return clones.back().get();
  }
  void SetUserFlag(bool on) { user = on; }
  CInst* from = nullptr;
  CInst* to = nullptr;
  CInst* declined = nullptr;
  bool user = false;
  std::vector<std::unique_ptr<FakeAction>> clones;
};

// The clones come in tree order: b inside a, then c. The copy d is left out because the edit
// declines it, and the module with id 5 belongs to another set.
TEST_F(SteppingTest, EditsAreClonedForEveryOtherCopyInTheTree) {
  CInstCustom* a = Copy(root, 4);
  CInstCustom* b = Copy(a, 4);  // a copy inside a copy is reached too
  CInstCustom* c = Copy(Module(root), 4);
  CInstCustom* d = Copy(root, 4);
  Copy(root, 5);
  FakeAction edit;
  edit.declined = d;
  const std::vector<FakeAction*> clones = view.CloneActionForSyncCopies(&edit, CInstHandle(a));
  ASSERT_EQ(clones.size(), 2u);
  EXPECT_EQ(clones[0]->to, b);
  EXPECT_EQ(clones[1]->to, c);
  for (FakeAction* clone : clones) {
    EXPECT_EQ(clone->from, a);
    EXPECT_TRUE(clone->user);
  }
  EXPECT_TRUE(view.CloneActionForSyncCopies(&edit, CInstHandle(Module(root))).empty());
  // The type has to be spelled out because it cannot be deduced from nullptr. A missing edit gives
  // no clones, as does a module without a sync id above.
  EXPECT_TRUE(view.CloneActionForSyncCopies<FakeAction>(nullptr, CInstHandle(a)).empty());
}

}  // namespace
