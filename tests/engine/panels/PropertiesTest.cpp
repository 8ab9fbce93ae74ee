// Property components and their items: the editor module built in code (a "Properties" wireless
// input feeding two panels, one value input, one output), its boundary swapped for the property
// variants, the layout kept across module rebuilds, the record set from python-made fixtures and
// the owner getters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/panels/InstProperty.h"
#include "engine/panels/PropertyItems.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "platform/mfc/Exceptions.h"
#include "tests/engine/panels/PanelTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<uint8_t> PropertyFixture(const char* name) {
  return twtest::ReadFileBytes(twtest::FixturePath(std::string("properties/") + name));
}

// What the editor module built in code holds, for the checks.
struct Editor {
  CInstCustom* module = nullptr;
  ValueInst* sink = nullptr;  // fed by module input 1, feeding the module's output
  CInstWirelessIn* properties = nullptr;
  CInstModuleGui* panels[2] = {nullptr, nullptr};
  CLink* toSink = nullptr;
  CLink* toOutput = nullptr;
};

Editor BuildEditor(CSynth* synth) {
  Editor e;
  e.module = new CInstCustom(1, synth, nullptr, 0, 0);
  AddInput(e.module, 0, 0);
  CInstAllIn* value = AddInput(e.module, 0, 4);
  CInstAllOut* out = AddOutput(e.module, 30, 0);
  e.sink = Add(e.module, new ValueInst(synth, e.module, 10, 0));
  e.toSink = e.module->LinkConnectors(value->GetOutputAt(0), e.sink->GetInput(0));
  e.toOutput = e.module->LinkConnectors(e.sink->GetOutputAt(0), out->GetInput(0));
  e.properties = Add(e.module, new CInstWirelessIn(CInstWirelessIn::kTypeId, synth, e.module, 0, 10));
  e.properties->SetLabel(kWirelessPropertiesLabel);
  e.properties->SetOutputDataType(0, CT_View);
  for (int k = 0; k < 2; ++k) {
    e.panels[k] = Add(e.module, new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, synth, e.module, 10, 10 + 10 * k));
    e.module->LinkConnectors(e.properties->GetOutputAt(0), e.panels[k]->GetInput(0));
  }
  return e;
}

// A property component whose editor module is built in code; its own float getter answers
// 100 + index, so a read through its output (index 0) and its own getter can be told apart.
class TestProperty : public CInstProperty {
 public:
  TestProperty(CInstCustom* parent, int typeId = ValueInst::kType)
      : CInstProperty(typeId, parent->GetSynth(), parent, 4, 4) {}
  void CreatePropertyModule() override {
    CPropertyItems* items = GetPropertyItems();
    if (!items || items->GetModule()) return;
    last = BuildEditor(GetParent()->GetSynth());
    ++built;
    items->SetModule(last.module);
  }
  float R2L_GetFloat(TriggerId, int i) override { return 100.0f + static_cast<float>(i); }
  void SetPropertyValue(int32_t id, int32_t index) override { values.emplace_back(id, index); }

  Editor last;
  int built = 0;
  std::vector<std::pair<int32_t, int32_t>> values;
};

// A property component whose editor resource does not exist.
class MissingEditorProperty : public CInstProperty {
 public:
  explicit MissingEditorProperty(CInstCustom* parent) : CInstProperty(ValueInst::kType, parent->GetSynth(), parent, 4, 4) {}
  void CreatePropertyModule() override { BuildPropertyModule(4999); }
};

class PropertiesTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    owner = Add(module, new TestProperty(module));
  }
  TestProperty* owner = nullptr;
};

TEST_F(PropertiesTest, TogglingOnBuildsTheEditorWithPropertyBoundariesAndTriggersIt) {
  owner->TogglePropertyMode();
  ASSERT_TRUE(owner->IsProperty());
  CPropertyItems* items = owner->GetPropertyItems();
  ASSERT_NE(items, nullptr);
  const Editor& e = owner->last;
  ASSERT_EQ(items->GetModule(), e.module);
  // Every boundary is now the property variant and the inner links moved to it.
  ASSERT_EQ(e.module->InputBoundaries().size(), 2u);
  ASSERT_EQ(e.module->OutputBoundaries().size(), 1u);
  for (CInstAllIn* in : e.module->InputBoundaries()) EXPECT_TRUE(in->IsPropertyBoundary());
  CInstAllOut* out = e.module->OutputBoundaries()[0];
  EXPECT_TRUE(out->IsPropertyBoundary());
  EXPECT_EQ(e.toSink->GetSource(), e.module->InputBoundaries()[1]->GetOutputAt(0));
  EXPECT_EQ(e.toOutput->GetTarget(), out->GetInput(0));
  EXPECT_EQ(e.module->GetChildCount(), 7);  // 3 boundaries, sink, wireless input, 2 panels
  EXPECT_EQ(e.sink->triggers, 1);           // the trigger into module input 1
  // The first layout is taken from the fresh editor: two panels, one "Properties" receiver.
  EXPECT_EQ(items->GetRecords().size(), 2u);
  EXPECT_EQ(items->GetOrders().size(), 1u);
  // A value leaving the editor reaches the owner with the module output index.
  out->L2R_TriggerId(77, 0);
  ASSERT_EQ(owner->values.size(), 1u);
  EXPECT_EQ(owner->values[0], std::make_pair(77, 0));
  // Refreshing triggers inputs 0 and 1.
  owner->TriggerPropertyItems();
  EXPECT_EQ(e.sink->triggers, 2);
}

TEST_F(PropertiesTest, LayoutSurvivesPanelSwitchingAndModuleRebuilds) {
  AnimationSettings settings(false, 3);
  AddPanel(module, CInstModuleGui::kPropertiesPanelTypeId);
  owner->TogglePropertyMode();
  CInstModuleGui* moved = owner->last.panels[1];
  moved->SetViewRect(false, Gdiplus::RectF(5.0f, 6.0f, 4.0f, 3.0f));
  moved->SetPanelFlags(false, Gdiplus::RectEdgeBool::Right, true);
  owner->last.properties->SetOrder(9);

  module->ToggleProperties();  // shows the properties panel: the module stays
  EXPECT_EQ(owner->built, 1);
  module->ToggleProperties();  // back: the module goes, its layout is kept
  EXPECT_EQ(owner->GetPropertyItems()->GetModule(), nullptr);
  module->ToggleProperties();  // shown again: a new module gets the user's layout
  ASSERT_EQ(owner->built, 2);
  ASSERT_NE(owner->GetPropertyItems()->GetModule(), nullptr);
  CInstModuleGui* again = owner->last.panels[1];
  EXPECT_EQ(again->GetAreaPos().X, 5.0f);
  EXPECT_EQ(again->GetAreaPos().Y, 6.0f);
  EXPECT_EQ(again->GetPanelViewRect().Width, 4.0f);
  EXPECT_EQ(again->GetPanelViewRect().Height, 3.0f);
  EXPECT_TRUE(again->HasFlag(Gdiplus::RectEdgeBool::Right));
  EXPECT_EQ(owner->last.panels[0]->GetAreaPos().X, 0.0f);  // the untouched panel stays
  EXPECT_EQ(owner->last.properties->GetOrder(), 9);

  // Toggling property mode off and on keeps the same module and layout.
  owner->TogglePropertyMode();
  EXPECT_FALSE(owner->IsProperty());
  owner->TogglePropertyMode();
  EXPECT_EQ(owner->built, 2);
  EXPECT_EQ(owner->last.panels[1]->GetAreaPos().X, 5.0f);
}

TEST_F(PropertiesTest, PinnedModuleStaysAndMissingResourceLeavesNoModule) {
  owner->TogglePropertyMode();
  owner->GetPropertyItems()->SetPinned(true);
  owner->DeletePropertyModule();
  EXPECT_NE(owner->GetPropertyItems()->GetModule(), nullptr);

  auto* missing = Add(module, new MissingEditorProperty(module));
  missing->TogglePropertyMode();
  EXPECT_TRUE(missing->IsProperty());
  ASSERT_NE(missing->GetPropertyItems(), nullptr);
  EXPECT_EQ(missing->GetPropertyItems()->GetModule(), nullptr);
  missing->TriggerPropertyItems();  // nothing to trigger
  EXPECT_EQ(StateBytes(missing), Bytes().B(1).B(1).I(0).I(0).data);
}

TEST_F(PropertiesTest, OwnerGettersFollowTheIndexRule) {
  owner->TogglePropertyMode();
  CPropertyItems* items = owner->GetPropertyItems();
  ASSERT_EQ(owner->GetOutputCount(), 1);
  struct Case {
    uint16_t index;
    float expected;
  } cases[] = {
      {0, 100.0f},       // output 0 asks the owner with its connector index
      {1, 101.0f},       // equal to the output count: the owner's own getter
      {7, 107.0f},       // beyond it: the own getter too
      {0x8000, 0.0f},    // marked: the empty value
      {0xFFFF, 0.0f},    // -1 as a 16-bit index: the empty value
  };
  for (const Case& c : cases) EXPECT_EQ(items->ReadOwnerFloat(1, c.index), c.expected) << c.index;
  EXPECT_TRUE(items->ReadOwnerString(1, 0x8003).IsEmpty());
  EXPECT_EQ(items->ReadOwnerColor(1, 0xFFFF), nullptr);
  // The editor's edited value is read from the module's outputs.
  owner->last.sink->value = 0.25f;
  EXPECT_EQ(items->GetFloat(owner->NewTriggerId(), 0), 0.25f);
}

// --- Record set ---------------------------------------------------------------------------------

TEST_F(PropertiesTest, RecordSetsOfVersions156And157) {
  struct Case {
    const char* file;
    int version;
    bool mode;
    const char* resaved;  // what saving writes back
  } cases[] = {
      {"props_v156.bin", 156, true, "props_v156_resaved.bin"},
      {"props_v157.bin", 157, false, "props_v157.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto* inst = Add(module, new TestProperty(module));
    LoadStateBytes(inst, PropertyFixture(c.file), c.version);
    EXPECT_EQ(inst->IsProperty(), c.mode);
    CPropertyItems* items = inst->GetPropertyItems();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetRecords().size(), 2u);
    const SPropertyItemRecord& a = items->GetRecords()[0];
    EXPECT_EQ(a.x, 1.5f);
    EXPECT_EQ(a.boxWidth, 14);
    EXPECT_EQ(a.height, 5.0f);
    const bool anchored = c.version >= 157;
    EXPECT_EQ(a.anchorBits[0], anchored ? 1 : 0);
    EXPECT_EQ(a.hasAnchors, anchored ? 1 : 0);
    EXPECT_EQ(a.anchors[1], anchored ? -4.0f : 0.0f);
    EXPECT_EQ(items->GetRecords()[1].anchorBits[3], anchored ? 1 : 0);
    EXPECT_EQ(items->GetOrders(), (std::vector<int16_t>{3, -2}));
    EXPECT_EQ(StateBytes(inst), PropertyFixture(c.resaved));
  }
}

TEST_F(PropertiesTest, LoadedRecordsAreAppliedToTheNextModule) {
  LoadStateBytes(owner, PropertyFixture("props_v157.bin"), 157);
  owner->TogglePropertyMode();
  CInstModuleGui* panel = owner->last.panels[0];
  EXPECT_EQ(panel->GetAreaPos().X, 1.5f);
  EXPECT_EQ(panel->GetAreaPos().Y, 2.0f);
  EXPECT_EQ(panel->GetPanelViewRect().Width, 10.0f);
  EXPECT_EQ(panel->GetAnchorFlags(), 1 | 4);
  ASSERT_TRUE(panel->GetAnchors().has_value());
  EXPECT_TRUE(RectIs(*panel->GetAnchors(), -3.0f, -4.0f, 10.0f, 5.0f));
  EXPECT_EQ(owner->last.panels[1]->GetAnchorFlags(), 2 | 8);
  EXPECT_FALSE(owner->last.panels[1]->GetAnchors().has_value());
  EXPECT_EQ(owner->last.properties->GetOrder(), 3);  // the one receiver; the second order is ignored
}

TEST_F(PropertiesTest, ColourComponentsTwoOldRecordsBecomeThree) {
  auto* colour = Add(module, new TestProperty(module, CPropertyItems::kColorTypeId));
  LoadStateBytes(colour, PropertyFixture("color_two_records_v157.bin"), 157);
  EXPECT_EQ(colour->GetPropertyItems()->GetRecords().size(), 3u);
  EXPECT_EQ(StateBytes(colour), PropertyFixture("color_three_records_resaved.bin"));
  // Any other type keeps its two records.
  LoadStateBytes(owner, PropertyFixture("color_two_records_v157.bin"), 157);
  EXPECT_EQ(owner->GetPropertyItems()->GetRecords().size(), 2u);
}

TEST_F(PropertiesTest, CountsBeyondTheBytesLeftAreRefused) {
  for (const char* file : {"props_items_overrun.bin", "props_items_negative.bin", "props_orders_overrun.bin"}) {
    auto* inst = Add(module, new TestProperty(module));
    try {
      LoadStateBytes(inst, PropertyFixture(file), 161);
      ADD_FAILURE() << file << " was read";
    } catch (const CTextException& e) {
      EXPECT_STREQ(e.what(), "File corrupted!") << file;
    }
  }
}

}  // namespace
