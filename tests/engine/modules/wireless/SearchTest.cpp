// Receiver search by key and scope, shadowing, the up-going output, receiver lists kept as
// differences, View order, and removal with undo.
#include "tests/engine/modules/wireless/WirelessTestKit.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The scope of an ordinary output is its own module, and it serves the modules below that one.
// Inputs directly beside it and in other branches are left out.
TEST_F(WirelessTest, OutputReachesInputsInModulesBelowItsModuleButNotBesideIt) {
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* out = AddOut(m, "x");
  CInstWirelessIn* beside = AddIn(m, "x");
  CInstCustom* sub = AddModule(m);
  CInstWirelessIn* below = AddIn(sub, "x");
  CInstCustom* deeper = AddModule(sub);
  CInstWirelessIn* deepest = AddIn(deeper, "x");
  CInstWirelessIn* outside = AddIn(AddModule(root), "x");
  UpdateAll();
  // Each module gives its own inputs before the search goes deeper, hence below before deepest.
  EXPECT_THAT(Receivers(out), ElementsAre(below, deepest));
  EXPECT_THAT(below->GetSources(), ElementsAre(out));
  EXPECT_THAT(beside->GetSources(), IsEmpty());
  EXPECT_THAT(outside->GetSources(), IsEmpty());
}

TEST_F(WirelessTest, KeysCompareTypeAndLabelExactly) {
  CInstWirelessOut* out = AddOut(root, "Level");
  CInstCustom* sub = AddModule(root);
  CInstWirelessIn* same = AddIn(sub, "Level");
  AddIn(sub, "level");              // case differs
  AddIn(sub, "Level ");             // no trimming
  AddIn(sub, "Level", CT_String);   // type differs
  UpdateAll();
  EXPECT_THAT(Receivers(out), ElementsAre(same));
  EXPECT_TRUE(out->MatchesKey(CT_Float, "Level"));
  EXPECT_FALSE(out->MatchesKey(CT_Int, "Level"));
  EXPECT_TRUE(same->MatchesKey(CT_Float, "Level"));
  // A null partner is allowed and matches nothing.
  EXPECT_FALSE(out->SameKey(nullptr));
}

TEST_F(WirelessTest, SameKeyOutputInASubModuleShadowsItsSubModulesButNotItsOwnInputs) {
  CInstWirelessOut* outer = AddOut(root, "k");
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* inner = AddOut(m, "k");
  // Sits beside inner, which does not serve its own level, so the outer output still feeds it.
  // Shadowing begins one level further down.
  CInstWirelessIn* direct = AddIn(m, "k");
  CInstCustom* sub = AddModule(m);
  CInstWirelessIn* shadowed = AddIn(sub, "k");
  CInstCustom* other = AddModule(root);
  CInstWirelessIn* open = AddIn(AddModule(other), "k");
  UpdateAll();
  // The way through other has no output of this key, so it stays open to any depth.
  EXPECT_THAT(Receivers(outer), ElementsAre(direct, open));
  EXPECT_THAT(Receivers(inner), ElementsAre(shadowed));
  EXPECT_THAT(shadowed->GetSources(), ElementsAre(inner));
}

TEST_F(WirelessTest, UpOutputFeedsTheOtherSubModulesOfItsParentOnly) {
  CInstCustom* p = AddModule(root);
  CInstCustom* m = AddModule(p);
  CInstWirelessOut* up = AddOut(m, "u", CT_Float, 419);
  EXPECT_EQ(up->GetTypeId(), 419);
  // An up-going output takes the parent of its module as scope; from there it serves the
  // sub-modules except the one it comes from.
  EXPECT_EQ(up->GetScopeModule(), p);
  CInstWirelessIn* own = AddIn(AddModule(m), "u");
  CInstWirelessIn* inM = AddIn(m, "u");
  CInstWirelessIn* inP = AddIn(p, "u");
  CInstCustom* sibling = AddModule(p);
  CInstWirelessIn* inSibling = AddIn(sibling, "u");
  CInstWirelessIn* belowSibling = AddIn(AddModule(sibling), "u");
  UpdateAll();
  EXPECT_THAT(Receivers(up), ElementsAre(inSibling, belowSibling));
  // own and inM lie in the output's own module, and inP lies directly in the scope module, which
  // is not served either.
  for (CInstWirelessIn* in : {own, inM, inP}) EXPECT_THAT(in->GetSources(), IsEmpty());
}

TEST_F(WirelessTest, UpOutputInAChildModuleTakesOverFromTheOuterOutput) {
  CInstWirelessOut* outer = AddOut(root, "k");
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* direct = AddIn(m, "k");
  CInstCustom* a = AddModule(m);
  // Its scope is m, so it feeds b but not its own module a. That is why inA stays with the outer
  // output.
  AddOut(a, "k", CT_Float, 419);
  CInstWirelessIn* inA = AddIn(a, "k");
  CInstCustom* b = AddModule(m);
  CInstWirelessIn* inB = AddIn(b, "k");
  UpdateAll();
  // m is not open: only a, which holds the up-going output, is searched further.
  EXPECT_THAT(Receivers(outer), ElementsAre(direct, inA));
  EXPECT_THAT(inB->GetSources().size(), 1u);  // fed by the up-going output only
}

TEST_F(WirelessTest, OutputWithoutScopeDropsItsReceivers) {
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* up = AddOut(root, "u", CT_Float, 419);  // the root has no parent
  CInstWirelessIn* in = AddIn(m, "u");
  // Without a parent module there is no scope to search. The update must then end with an empty
  // list instead of following a null module.
  up->UpdateReceivers();
  EXPECT_THAT(Receivers(up), IsEmpty());
  EXPECT_THAT(in->GetSources(), IsEmpty());
}

TEST_F(WirelessTest, UpdateAnnouncesOnlyTheDifference) {
  CInstWirelessOut* out = AddOut(root, "k");
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* kept = AddIn(m, "k");
  CInstWirelessIn* leaving = AddIn(m, "k");
  UpdateAll();
  ASSERT_THAT(Receivers(out), ElementsAre(kept, leaving));
  // A duplicate source entry on the kept input shows that nothing was announced to it again.
  leaving->SetLabel("other");
  CInstWirelessIn* joining = AddIn(m, "k");
  out->UpdateReceivers();
  EXPECT_THAT(Receivers(out), ElementsAre(kept, joining));
  // The source list can hold the same output twice, so a second announcement would show here as
  // two entries.
  EXPECT_THAT(kept->GetSources(), ElementsAre(out));
  EXPECT_THAT(joining->GetSources(), ElementsAre(out));
  EXPECT_THAT(leaving->GetSources(), IsEmpty());
}

// Normally a source must have the input's key. While the engine collects relinks the key is not
// checked, and the same output may even be entered twice.
TEST_F(WirelessTest, AddSourceRefusesAForeignKeyUnlessTheEngineCollects) {
  CInstWirelessOut* out = AddOut(root, "a");
  CInstWirelessIn* in = AddIn(AddModule(root), "b");
  EXPECT_FALSE(in->AddSource(out));
  engine.collectingRelinks = true;
  EXPECT_TRUE(in->AddSource(out));
  EXPECT_TRUE(in->AddSource(out));
  in->RemoveSource(out);  // every occurrence
  EXPECT_THAT(in->GetSources(), IsEmpty());
  // Set back so that the tree is taken down in the normal state.
  engine.collectingRelinks = false;
}

TEST_F(WirelessTest, ViewOutputSortsItsReceiversByOrderAndRenumbersThem) {
  CInstWirelessOut* out = AddOut(root, "v", CT_View);
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* a = AddIn(m, "v", CT_View);
  CInstWirelessIn* b = AddIn(m, "v", CT_View);
  CInstWirelessIn* c = AddIn(m, "v", CT_View);
  a->SetOrder(20000);
  b->SetOrder(5);
  c->SetOrder(30010);
  UpdateAll();
  // The order values serve as sort keys, 5 before 20000 before 30010, and are then replaced by the
  // places 0, 1 and 2, so gaps do not last.
  EXPECT_THAT(Receivers(out), ElementsAre(b, a, c));
  EXPECT_EQ(b->GetOrder(), 0);
  EXPECT_EQ(a->GetOrder(), 1);
  EXPECT_EQ(c->GetOrder(), 2);
}

TEST_F(WirelessTest, MovingAnInputChangesTheReceiverOrder) {
  // A Float output lists its receivers in the order of the search: moving an input to a module
  // searched earlier puts it first.
  CInstWirelessOut* out = AddOut(root, "k");
  CInstCustom* first = AddModule(root);
  CInstCustom* second = AddModule(root);
  CInstWirelessIn* a = AddIn(first, "k");
  CInstWirelessIn* b = AddIn(second, "k");
  UpdateAll();
  ASSERT_THAT(Receivers(out), ElementsAre(a, b));
  // Both inputs are taken out before either goes in again, so each module holds just its new
  // input. The parent is set before AddChild, and OnInsert runs once both are in place.
  first->GetContents()->RemoveChild(a);
  second->GetContents()->RemoveChild(b);
  b->SetParent(first);
  first->GetContents()->AddChild(b);
  a->SetParent(second);
  second->GetContents()->AddChild(a);
  a->OnInsert();
  b->OnInsert();
  UpdateAll();
  EXPECT_THAT(Receivers(out), ElementsAre(b, a));
  // A View output goes by the inputs' order values instead, renumbered on every update.
  CInstWirelessOut* view = AddOut(root, "v", CT_View);
  CInstWirelessIn* p = AddIn(first, "v", CT_View);
  CInstWirelessIn* q = AddIn(second, "v", CT_View);
  UpdateAll();
  ASSERT_THAT(Receivers(view), ElementsAre(p, q));
  // The tree stays as it is and only the order values are swapped; q now comes first although its
  // module is searched later.
  q->SetOrder(0);
  p->SetOrder(1);
  UpdateAll();
  EXPECT_THAT(Receivers(view), ElementsAre(q, p));
}

TEST_F(WirelessTest, RemovedInputReturnsToItsFormerPlace) {
  CInstWirelessOut* out = AddOut(root, "v", CT_View);
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* a = AddIn(m, "v", CT_View);
  CInstWirelessIn* b = AddIn(m, "v", CT_View);
  CInstWirelessIn* c = AddIn(m, "v", CT_View);
  UpdateAll();
  ASSERT_THAT(Receivers(out), ElementsAre(a, b, c));
  m->GetContents()->RemoveChild(b);
  // Removal works at once on the output's list, but the input remembers its sources, which is what
  // lets it come back without a new search.
  EXPECT_THAT(Receivers(out), ElementsAre(a, c));
  EXPECT_THAT(b->GetSources(), ElementsAre(out));  // kept for the undo
  m->GetContents()->InsertChildAt(b);
  // No UpdateAll is needed: putting the input back restores the link, and between a and c rather
  // than at the end.
  EXPECT_THAT(Receivers(out), ElementsAre(a, b, c));
}

TEST_F(WirelessTest, RemovedOutputLeavesTheEngineAndItsReceivers) {
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* out = AddOut(root, "k");
  CInstWirelessIn* in = AddIn(m, "k");
  UpdateAll();
  root->GetContents()->RemoveChild(out);
  EXPECT_THAT(engine.outputs, IsEmpty());
  // Unlike a removed input, a removed output is dropped at the other end too, since an input must
  // not pull from an output outside the tree.
  EXPECT_THAT(in->GetSources(), IsEmpty());
  root->GetContents()->InsertChildAt(out);
  EXPECT_THAT(engine.outputs, ElementsAre(out));
  // Putting the output back registers it with the engine; the receivers are found by this update.
  UpdateAll();
  EXPECT_THAT(in->GetSources(), ElementsAre(out));
}

TEST_F(WirelessTest, DeletingEitherEndLeavesNoDanglingPointer) {
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* out = AddOut(root, "k");
  CInstWirelessIn* in = AddIn(m, "k");
  CInstWirelessIn* other = AddIn(m, "k");
  UpdateAll();
  m->GetContents()->RemoveChild(in);
  // The input still holds out as a kept source here. RemoveChild has handed ownership to the test,
  // so the test deletes it.
  delete in;
  EXPECT_THAT(Receivers(out), ElementsAre(other));
  root->GetContents()->RemoveChild(out);
  delete out;
  EXPECT_THAT(other->GetSources(), IsEmpty());
  EXPECT_THAT(engine.outputs, IsEmpty());
}

TEST_F(WirelessTest, OutputDeletedWhileItsInputIsTakenOutDropsFromTheKeptSources) {
  // The editor takes the input out (its sources kept for the undo), then the output is deleted for
  // good: undoing the input's removal and deleting it later must not reach the deleted output.
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* out = AddOut(root, "k");
  CInstWirelessIn* in = AddIn(m, "k");
  UpdateAll();
  m->GetContents()->RemoveChild(in);
  ASSERT_THAT(in->GetSources(), ElementsAre(out));
  root->GetContents()->RemoveChild(out);
  delete out;
  // The output had already lost this input from its receivers, so its deletion has to clear the
  // kept source by another way than that list.
  EXPECT_THAT(in->GetSources(), IsEmpty());
  m->GetContents()->InsertChildAt(in);
  EXPECT_THAT(in->GetSources(), IsEmpty());
  // With the source gone, a pull gives the neutral 0 instead of reaching the deleted output.
  EXPECT_EQ(in->R2L_GetFloat(1, 0), 0.0f);
  m->GetContents()->RemoveChild(in);
  delete in;
}

TEST_F(WirelessTest, InputDeletedWhileAnOutputStillListsItLeavesThatList) {
  // The input let go of its source (as a relink does for a source no longer found) while the
  // output still pushes to it: deleting the input takes it off that output's receivers too.
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* out = AddOut(root, "k");
  CInstWirelessIn* in = AddIn(m, "k");
  CInstWirelessIn* other = AddIn(m, "k");
  UpdateAll();
  // Cuts one side of the link only. From here on the input's own source list can no longer tell
  // which outputs still list it.
  in->RemoveSource(out);
  ASSERT_THAT(Receivers(out), ElementsAre(in, other));
  m->GetContents()->RemoveChild(in);
  delete in;
  EXPECT_THAT(Receivers(out), ElementsAre(other));
  // The output still pushes to its remaining receivers; an entry for the deleted input would be
  // followed here.
  out->L2R_TriggerId(1, 0);
}

TEST_F(WirelessTest, CountReceiversSkipsInputsMadeWhileCounting) {
  CInstWirelessOut* out = AddOut(root, "k");
  CInstCustom* m = AddModule(root);
  AddIn(m, "k");
  // The mark is given when an input is made, so counting has to be on around this AddIn and not
  // around the first one.
  engine.context.SetCounting(true);
  CInstWirelessIn* marked = AddIn(m, "k");
  engine.context.SetCounting(false);
  EXPECT_TRUE(marked->GetStatisticsMark());
  UpdateAll();
  // Both inputs are linked in any case. The marked one is left out only while counting is on, so
  // the same list gives 2 and then 1.
  EXPECT_EQ(out->CountReceivers(), 2);
  engine.context.SetCounting(true);
  EXPECT_EQ(out->CountReceivers(), 1);
  engine.context.SetCounting(false);
}

}  // namespace
