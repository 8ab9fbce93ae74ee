// The module's wireless searches and the relink after edits, with the automatic panel sets and
// property modules reached through installed parts.
#include "engine/modules/IndexPath.h"
#include "tests/engine/modules/wireless/WirelessTestKit.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(WirelessTest, OutputsForAnInputFromItsModuleOutward) {
  CInstCustom* p = AddModule(root);
  CInstCustom* m = AddModule(p);
  CInstWirelessIn* in = AddIn(m, "k");
  CInstWirelessOut* inP = AddOut(p, "k");
  // An up-going output is not collected at its own level, but one level up, from inside its module.
  CInstWirelessOut* upInP = AddOut(p, "k", CT_Float, 419);
  CInstCustom* sibling = AddModule(p);
  CInstWirelessOut* upInSibling = AddOut(sibling, "k", CT_Float, 419);
  CInstWirelessOut* inRoot = AddOut(root, "k");
  AddOut(root, "other");
  InstList found;
  p->CollectWirelessOutsForInput(in, found, -1, CString());
  // Outer levels come before inner ones, and each level goes in child order. At root, p is the
  // first child, so the up-going output inside it precedes inRoot. At p follow its own inP and
  // then the up-going output inside sibling.
  EXPECT_THAT(found, ElementsAre(upInP, inRoot, inP, upInSibling));
  // Without an input only the alternative key counts.
  found.clear();
  // With no input to take a key from, the type and label arguments form the key, and the one match
  // is the output in root.
  p->CollectWirelessOutsForInput(nullptr, found, CT_Float, "other");
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(WirelessTest, OutputsByNameStopAtTheFirstLevelThatYieldsAny) {
  CInstWirelessOut* far = AddOut(root, "k");
  CInstCustom* p = AddModule(root);
  CInstWirelessOut* near = AddOut(p, "k");
  CInstCustom* m = AddModule(p);
  CInstWirelessOut* probe = AddOut(m, "k");
  InstList found;
  p->CollectWirelessOutsByName(probe, found, -1, CString());
  // The search goes outward from p and ends there, so far in root is not reached; probe in the
  // module below is not looked at either.
  EXPECT_THAT(found, ElementsAre(near));
  found.clear();
  m->CollectWirelessOutsByName(nullptr, found, CT_Float, "k");
  // Started at m with a key instead of an output, the search already matches at its first level,
  // so near and far stay out.
  EXPECT_THAT(found, ElementsAre(probe));
  found.clear();
  root->CollectWirelessOutsByName(probe, found, -1, CString());
  EXPECT_THAT(found, ElementsAre(far));
}

TEST_F(WirelessTest, UnlinkedInputsAndUpOutputsOfATree) {
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* a = AddIn(m, "a");
  CInstCustom* sub = AddModule(m);
  CInstWirelessIn* b = AddIn(sub, "b");
  // This output feeds b, which lies in a module below root. Nothing carries the key of a, so a is
  // the one input left unlinked.
  AddOut(root, "b");
  CInstWirelessOut* up1 = AddOut(m, "u", CT_Float, 419);
  CInstWirelessOut* up2 = AddOut(m, "v", CT_Float, 419);
  UpdateAll();
  InstList unlinked;
  m->CollectUnlinkedWirelessIns(unlinked);
  EXPECT_THAT(unlinked, ElementsAre(a));
  EXPECT_THAT(b->GetSources().size(), 1u);
  InstList ups;
  m->CollectUpWirelessOuts(ups);
  EXPECT_THAT(ups, ElementsAre(up1, up2));
  EXPECT_TRUE(m->HasUpWirelessOut());
  // The up-going outputs of m do not count for a module inside it.
  EXPECT_FALSE(sub->HasUpWirelessOut());
}

TEST_F(WirelessTest, RelinkAfterAnInputWasRenamed) {
  CInstWirelessOut* oldKey = AddOut(root, "old");
  CInstWirelessOut* newKey = AddOut(root, "new");
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* in = AddIn(m, "old");
  UpdateAll();
  ASSERT_THAT(in->GetSources(), ElementsAre(oldKey));
  in->SetLabel("new");
  // The input now carries only its new label, so the old type and label are passed along for the
  // relink to find the link that has to go.
  m->RelinkWireless(in, CT_Float, "old");
  EXPECT_THAT(in->GetSources(), ElementsAre(newKey));
  EXPECT_THAT(Receivers(oldKey), IsEmpty());
  EXPECT_THAT(Receivers(newKey), ElementsAre(in));
}

// A renamed output affects inputs that it does not feed itself: those it used to shadow must go
// back to the outer output of the old key.
TEST_F(WirelessTest, RelinkAfterAnOutputWasRenamedFreesTheShadowedInputs) {
  CInstWirelessOut* outer = AddOut(root, "k");
  CInstCustom* m = AddModule(root);
  CInstWirelessOut* inner = AddOut(m, "k");
  CInstWirelessIn* below = AddIn(AddModule(m), "k");
  UpdateAll();
  ASSERT_THAT(below->GetSources(), ElementsAre(inner));
  inner->SetLabel("renamed");
  // The old key leads to the outer output, whose way down into the sub-modules of m is open again
  // once inner no longer matches.
  m->RelinkWireless(inner, CT_Float, "k");
  EXPECT_THAT(below->GetSources(), ElementsAre(outer));
  EXPECT_THAT(Receivers(inner), IsEmpty());
}

TEST_F(WirelessTest, RelinkAfterAModuleWasMovedIn) {
  CInstWirelessOut* out = AddOut(root, "k");
  CInstCustom* target = AddModule(root);
  CInstWirelessIn* direct = AddIn(target, "z");
  // A module built apart and then moved into the schematic.
  CInstCustom* moved = new CInstCustom(1, engine.AsSynth(), root, 0, 0);
  CInstWirelessIn* inside = AddIn(moved, "k");
  CInstWirelessOut* up = AddOut(moved, "z", CT_Float, 419);
  root->GetContents()->AddChild(moved);
  // Relinking a whole module works in both directions: its inputs look for outputs outside it, and
  // its up-going outputs look for inputs beside it.
  root->RelinkWireless(moved, 0, CString());
  EXPECT_THAT(inside->GetSources(), ElementsAre(out));
  // The scope of the up-going output is root, the parent of moved, so it reaches the input in the
  // sibling module target.
  EXPECT_THAT(Receivers(up), ElementsAre(direct));
}

// Parts of automatic sets and property modules installed for a test.
class FakeParts : public IModuleWirelessParts {
 public:
  // Installs itself for the time it lives and keeps the parts that were there before. The
  // destructor puts them back, so no other test sees this object.
  FakeParts() { m_previous = SetModuleWirelessParts(this); }
  ~FakeParts() override { SetModuleWirelessParts(m_previous); }
  CInstWirelessIn* GetActiveAutoFrontPanelWirelessIn(CInstCustom* m) override { return m == module ? frontIn : nullptr; }
  CInstWirelessOut* GetActiveAutoFrontPanelWirelessOut(CInstCustom* m) override {
    return m == module ? frontOut : nullptr;
  }
  // The one set part has number 1; FindAutoSetPart is the inverse and gives -1 for anything that
  // is not a part.
  CInst* GetAutoSetPart(CInstCustom* m, int k) override { return m == module && k == 1 ? frontIn : nullptr; }
  int FindAutoSetPart(CInstCustom* m, CInst* inst) override { return m == module && inst == frontIn ? 1 : -1; }
  CInstCustom* GetPropertyModule(CInst* inst) override { return inst == propertyComponent ? propertyModule : nullptr; }

  // Filled in by a test before it links. The front panel parts are given out for this module
  // alone, and the property module for propertyComponent alone.
  CInstCustom* module = nullptr;
  CInstWirelessIn* frontIn = nullptr;
  CInstWirelessOut* frontOut = nullptr;
  CInst* propertyComponent = nullptr;
  CInstCustom* propertyModule = nullptr;

 private:
  IModuleWirelessParts* m_previous;
};

// A probe that answers as a property component, for the search that goes on into property modules.
class PropertyProbe : public Probe {
 public:
  using Probe::Probe;
  bool IsProperty() override { return true; }
};

TEST_F(WirelessTest, ActiveFrontPanelInputTakesTheViewAndStopsTheDescent) {
  FakeParts parts;
  CInstWirelessOut* out = AddOut(root, "", CT_View);
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* below = AddIn(AddModule(m), "", CT_View);
  parts.module = m;
  // The part names m as its parent but is not among its children, so the search can reach it
  // through the installed parts alone.
  parts.frontIn = new CInstWirelessIn(402, engine.AsSynth(), m, 0, 0);
  parts.frontIn->SetOutputDataType(0, CT_View);
  UpdateAll();
  EXPECT_THAT(Receivers(out), ElementsAre(parts.frontIn));
  // The input below has the same key and would be fed if m had no active front panel input; that
  // part ends the way down at m.
  EXPECT_THAT(below->GetSources(), IsEmpty());
  // Its index path numbers it after the module's children.
  std::vector<int32_t> path;
  ASSERT_TRUE(GetIndexPath(root, parts.frontIn, path));
  // Paths run from the instance outward. m has one child and the part has number 1, which gives 2;
  // m is the second child of root, which gives 1: the path is 2, 1.
  EXPECT_THAT(path, ElementsAre(m->GetContents()->GetChildCount() + 1, m->GetIndexInParent()));
  EXPECT_EQ(ResolveIndexPath(root, path, false), parts.frontIn);
  InstList unlinked;
  m->CollectUnlinkedWirelessIns(unlinked);
  EXPECT_THAT(unlinked, ElementsAre(below));
  root->GetContents()->RemoveChild(out);
  delete out;
  // No child list owns the part, so the test deletes it itself.
  delete parts.frontIn;
}

TEST_F(WirelessTest, ActiveSetOutputShadowsAndIsFound) {
  FakeParts parts;
  CInstWirelessOut* out = AddOut(root, "Properties", CT_View);
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* below = AddIn(AddModule(m), "Properties", CT_View);
  parts.module = m;
  parts.frontOut = new CInstWirelessOut(401, nullptr, m, 0, 0);
  parts.frontOut->SetLabel("Properties");
  parts.frontOut->SetInputDataType(0, CT_View);
  UpdateAll();
  // The set's output has the same key and sits in m, so it shadows the module below m just as a
  // child output would.
  EXPECT_THAT(Receivers(out), IsEmpty());
  InstList found;
  m->CollectWirelessOutsForInput(below, found, -1, CString());
  // The outer level comes first again: out from root, then the set part at m.
  EXPECT_THAT(found, ElementsAre(out, parts.frontOut));
  delete parts.frontOut;
  EXPECT_THAT(below->GetSources(), IsEmpty());
}

TEST_F(WirelessTest, SearchEntersThePropertyModulesOfPropertyComponents) {
  FakeParts parts;
  CInstWirelessOut* out = AddOut(root, "Properties", CT_View);
  auto* component = Add(root, new PropertyProbe(root));
  // The property module has no parent and is in no child list; the search finds it by way of the
  // component in root.
  auto* propertyModule = new CInstCustom(1, engine.AsSynth(), nullptr, 0, 0);
  CInstWirelessIn* editor = AddIn(AddModule(propertyModule), "Properties", CT_View);
  parts.propertyComponent = component;
  parts.propertyModule = propertyModule;
  UpdateAll();
  EXPECT_THAT(Receivers(out), ElementsAre(editor));
  delete propertyModule;
  // Deleting the module also deletes the editor inside it, which has to leave the receivers of an
  // output in another tree.
  EXPECT_THAT(Receivers(out), IsEmpty());
}

TEST_F(WirelessTest, IndexPathsOfPurgeableModulesAreNotWrittenWhilePurging) {
  CInstCustom* m = AddModule(root);
  CInstCustom* purged = AddModule(m);
  purged->SetPurgeable(true);
  CInstWirelessIn* in = AddIn(purged, "k");
  std::vector<int32_t> path;
  EXPECT_TRUE(GetIndexPath(root, in, path));
  EXPECT_EQ(FormatIndexPath(path), CString("0/0/0"));
  engine.purgeOnSave = true;
  // The purgeable module lies between root and the input, so no path is given while purging.
  // Starting from that module itself, as in the next check, still works.
  EXPECT_FALSE(GetIndexPath(root, in, path));
  EXPECT_TRUE(GetIndexPath(purged, in, path));
  engine.purgeOnSave = false;
  // Read from the end: child 0 of root is m, and m has no child 5.
  EXPECT_EQ(ResolveIndexPath(root, std::vector<int32_t>{5, 0}, false), nullptr);
  EXPECT_EQ(ResolveIndexPath(root, std::vector<int32_t>{0, 0, 0, 0}, false), nullptr);  // through a primitive
  EXPECT_EQ(ResolveIndexPath(root, std::vector<int32_t>{-1}, false), nullptr);
}

}  // namespace
