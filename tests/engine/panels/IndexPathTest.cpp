// Index paths over schematics built in code: automatic-set codes, modules excluded from an export,
// components inside property modules, and the counterpart of a component in a copy.
#include <gtest/gtest.h>

#include "engine/modules/IndexPath.h"
#include "engine/panels/InstProperty.h"
#include "engine/panels/PropertyItems.h"
#include "tests/engine/panels/PanelTestKit.h"

namespace {

using Path = std::vector<int32_t>;

// A property component whose property module (one boundary input, one value) is built in code.
class BuiltProperty : public CInstProperty {
 public:
  explicit BuiltProperty(CInstCustom* parent) : CInstProperty(ValueInst::kType, parent->GetSynth(), parent, 4, 4) {}
  void CreatePropertyModule() override {
    CPropertyItems* items = GetPropertyItems();
    if (!items || items->GetModule()) return;
    auto* m = new CInstCustom(1, GetParent()->GetSynth(), nullptr, 0, 0);
    AddInput(m, 0, 0);
    inner = Add(m, new ValueInst(m->GetSynth(), m, 10, 0));
    ++built;
    items->SetModule(m);
  }
  ValueInst* inner = nullptr;
  int built = 0;
};

class IndexPathTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    InstallPropertyHooks();
  }
  void Fill(CInstCustom* m, int count) {
    for (int k = 0; k < count; ++k) Add(m, new ValueInst(m->GetSynth(), m, 2 * k, 0));
  }
  Path PathOf(CInst* root_, CInst* inst) {
    Path path;
    EXPECT_TRUE(GetIndexPath(root_, inst, path));
    return path;
  }
};

TEST_F(IndexPathTest, RootAndAutomaticSetCodes) {
  EXPECT_TRUE(PathOf(root, root).empty());
  EXPECT_EQ(ResolveIndexPath(root, Path{}, false), root);
  Fill(module, 4);
  Add(module, new ViewProbe(module));  // 5 children
  module->UpdateAutoFrontPanel();
  const int m = module->GetIndexInParent();
  struct Case {
    CInst* part;
    int32_t code;
  } cases[] = {{module->GetAutoFrontPanelGui(), 5}, {module->GetAutoFrontPanelWirelessIn(), 7},
               {module->GetAutoFrontPanelWirelessOut(), 8}};
  for (const Case& c : cases) {
    ASSERT_NE(c.part, nullptr);
    EXPECT_EQ(PathOf(root, c.part), (Path{c.code, m}));
    EXPECT_EQ(ResolveIndexPath(root, Path{c.code, m}, false), c.part);
  }
  // Innermost first: a child of the module.
  EXPECT_EQ(PathOf(root, module->GetChildAt(3)), (Path{3, m}));
  module->RemoveAutoFrontPanel();
  EXPECT_EQ(ResolveIndexPath(root, Path{5, m}, false), nullptr);
  // Elements naming nothing.
  for (const Path& bad : {Path{10, m}, Path{-1, m}, Path{0, 0, m}, Path{m, 99}})
    EXPECT_EQ(ResolveIndexPath(root, bad, false), nullptr) << FormatIndexPath(bad);
  Path none;
  EXPECT_FALSE(GetIndexPath(module, root, none));  // not below the root
}

TEST_F(IndexPathTest, ExcludedModulesLeaveTheNumberingWhileAnExportSaves) {
  Fill(module, 1);
  CInstCustom* excluded = AddModule(module);
  Fill(module, 3);  // 5 children, the excluded module at position 1
  excluded->SetPurgeable(true);
  CInst* inside = Add(excluded, new ValueInst(excluded->GetSynth(), excluded));
  Add(module, new ViewProbe(module));
  module->UpdateAutoFrontPanel();
  const int m = module->GetIndexInParent();
  EXPECT_EQ(PathOf(root, module->GetChildAt(3)), (Path{3, m}));
  engine.purgeOnSave = true;
  EXPECT_EQ(PathOf(root, module->GetChildAt(3)), (Path{2, m}));
  EXPECT_EQ(PathOf(root, module->GetAutoFrontPanelGui()), (Path{5, m}));  // 6 children, 1 excluded
  Path path;
  EXPECT_FALSE(GetIndexPath(root, excluded, path));
  EXPECT_FALSE(GetIndexPath(root, inside, path));
  // What synchronised copies compare keeps every module.
  EXPECT_TRUE(GetFullIndexPath(root, inside, path));
  EXPECT_EQ(path, (Path{0, 1, m}));
  engine.purgeOnSave = false;
}

TEST_F(IndexPathTest, PropertyModulesAreNamedThroughTheirOwner) {
  Fill(root, 1);
  Fill(module, 4);
  auto* owner = Add(module, new BuiltProperty(module));  // position 4 of the module
  const int m = module->GetIndexInParent();
  owner->TogglePropertyMode();
  ASSERT_NE(owner->inner, nullptr);
  const Path expected{owner->inner->GetIndexInParent(), 4, m};
  owner->GetPropertyItems()->SetPinned(false);
  EXPECT_EQ(PathOf(root, owner->inner), expected);
  EXPECT_TRUE(owner->GetPropertyItems()->IsPinned());  // the walk keeps the module it went through
  EXPECT_EQ(ResolveIndexPath(root, expected, false), owner->inner);
  // Without its property module the path resolves only when building is allowed.
  owner->GetPropertyItems()->SetPinned(false);
  owner->DeletePropertyModule();
  ASSERT_EQ(owner->GetPropertyItems()->GetModule(), nullptr);
  EXPECT_EQ(ResolveIndexPath(root, expected, false), nullptr);
  CInst* found = ResolveIndexPath(root, expected, true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, owner->inner);
  EXPECT_EQ(owner->built, 2);
  EXPECT_TRUE(owner->GetPropertyItems()->IsPinned());
}

TEST_F(IndexPathTest, MapToCopyFollowsTheSamePositions) {
  CInstCustom* copy = AddModule(root, 40, 10);
  for (CInstCustom* m : {module, copy}) {
    Fill(m, 2);
    Fill(AddModule(m), 3);
  }
  CInst* deep = static_cast<CInstCustom*>(module->GetChildAt(2))->GetChildAt(1);
  CInst* expected = static_cast<CInstCustom*>(copy->GetChildAt(2))->GetChildAt(1);
  EXPECT_EQ(MapToCopy(deep, module, copy), expected);
  EXPECT_EQ(MapToCopy(module, module, copy), copy);
  EXPECT_EQ(MapToCopy(root, module, copy), nullptr);  // not below the source
  CInstCustom* other = AddModule(root, 60, 10);  // a primitive where the sub-module stands
  Fill(other, 3);
  EXPECT_EQ(MapToCopy(deep, module, other), nullptr);
}

}  // namespace
