// Walking the navigation history while a wireless connection is followed: the followed component
// (or the module that holds an up-level output) is what gets selected where it is shown.
#include "catalogue/ConnectorDataType.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

class ViewFollowTest : public ViewTest {
 protected:
  CInstWirelessOut* Sender(CInstCustom* m, int typeId = 401) {
    auto* out = Add(m, new CInstWirelessOut(typeId, m->GetSynth(), m, 0, 0));
    out->SetLabel("k");
    out->SetInputDataType(0, CT_Float);
    return out;
  }
  CInstWirelessIn* Receiver(CInstCustom* m) {
    auto* in = Add(m, new CInstWirelessIn(402, m->GetSynth(), m, 0, 0));
    in->SetLabel("k");
    in->SetOutputDataType(0, CT_Float);
    return in;
  }
  std::vector<CInst*> Selected() const { return view.GetSelectedInsts(); }
  CInst* Shown() const { return view.GetShownModule().inst; }
  using Insts = std::vector<CInst*>;
};

TEST_F(ViewFollowTest, HistoryStepsSelectTheFollowedEndsWhereTheyAreShown) {
  CInstWirelessOut* out = Sender(root);
  CInstCustom* m = Module(root);
  CInstWirelessIn* in = Receiver(m);
  CInstCustom* x = Module(root);
  CInstCustom* y = Module(x);
  engine->UpdateWirelessReceivers();
  Show(root);
  view.RebuildHistory();
  ASSERT_TRUE(view.OpenModule(CInstHandle(x)));
  ASSERT_TRUE(view.OpenModule(CInstHandle(y)));
  ASSERT_TRUE(view.GoToHistoryEntry(1));
  EXPECT_EQ(Selected(), Insts{y});  // not following: the module entered from here
  // Follow the output to its receiver, then walk the history [root, m].
  ASSERT_TRUE(view.GoToHistoryEntry(0));
  ASSERT_TRUE(view.OpenModule(CInstHandle(m)));
  view.GoToNextWirelessPartner(CInstHandle(out));
  ASSERT_TRUE(view.IsFollowingWireless());
  ASSERT_EQ(Selected(), Insts{in});
  struct Step {
    int entry;
    CInst* shown;
    Insts selected;
  } steps[] = {{0, root, {out}}, {1, m, {in}}};
  for (const Step& s : steps) {
    ASSERT_TRUE(view.GoToHistoryEntry(s.entry));
    EXPECT_EQ(Shown(), s.shown);
    EXPECT_EQ(Selected(), s.selected) << s.entry;
    EXPECT_EQ(view.GetHistoryIndex(), s.entry);
  }
  // A module that holds neither end: nothing is selected, not even the module the history leads to.
  ASSERT_TRUE(view.GoToHistoryEntry(0));
  ASSERT_TRUE(view.OpenModule(CInstHandle(x)));
  ASSERT_TRUE(view.OpenModule(CInstHandle(y)));
  ASSERT_TRUE(view.IsFollowingWireless());
  ASSERT_TRUE(view.GoToHistoryEntry(1));
  EXPECT_EQ(Shown(), x);
  EXPECT_TRUE(Selected().empty());
  const int redraws = window.redraws;
  EXPECT_FALSE(view.GoToHistoryEntry(3));
  EXPECT_EQ(window.redraws, redraws);
}

TEST_F(ViewFollowTest, AnUpLevelEndIsSelectedAsItsModuleTwoLevelsUp) {
  // outer holds `holder` (with an output to outer) and `sibling` (with the input it feeds).
  CInstCustom* outer = Module(root);
  CInstCustom* holder = Module(outer);
  CInstWirelessOut* up = Sender(holder, 419);
  CInstCustom* sibling = Module(outer);
  CInstWirelessIn* in = Receiver(sibling);
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(up->GetReceivers(), std::vector<CInstWirelessIn*>{in});
  struct Case {
    CInst* start;    // where following starts
    CInst* partner;  // the end it steps to
  } cases[] = {{in, up}, {up, in}};
  for (const Case& c : cases) {
    view.ClearFollowState();
    view.ShowModule(CInstHandle(root));
    view.ShowModule(CInstHandle(sibling));  // history [root, outer, sibling]
    ASSERT_EQ(view.GetHistory().size(), 3u);
    view.GoToNextWirelessPartner(CInstHandle(c.start));
    ASSERT_TRUE(view.IsFollowingWireless());
    ASSERT_EQ(view.GetFollowState().current, c.partner);
    struct Step {
      int entry;
      Insts selected;
    } steps[] = {{1, {holder}}, {2, {in}}, {0, {}}};
    for (const Step& s : steps) {
      ASSERT_TRUE(view.GoToHistoryEntry(s.entry));
      EXPECT_EQ(Selected(), s.selected) << "start " << (c.start == in ? "in" : "up") << ", entry " << s.entry;
    }
  }
}

}  // namespace
