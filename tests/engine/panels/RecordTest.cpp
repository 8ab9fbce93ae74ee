// The panel record, the automatic set blocks and the panel mode of the module record, against bytes
// written by hand.
#include "engine/modules/IndexPath.h"
#include "engine/modules/ModuleWireless.h"
#include "platform/mfc/Exceptions.h"
#include "tests/engine/panels/PanelTestKit.h"

namespace {

// A module record (the body after the component record's type id) with empty contents, as the
// module reader takes it at version 121 and later; `blocks` follow the panel mode byte.
Bytes ModuleRecord(uint8_t panelMode, const std::vector<uint8_t>& blocks, bool relinkByte = true) {
  Bytes b;
  b.Put<uint16_t>(1).F(8.0f).F(0).F(0).B(1).B('M').H(4).H(5);  // zoom, view, label "M", position
  b.B(0).H(0);                                                   // no children, no links
  b.I(6).I(3).B(0).B(panelMode);                                 // box, marks, panel mode
  b.data.insert(b.data.end(), blocks.begin(), blocks.end());
  if (relinkByte) b.B(0);
  return b;
}

class RecordTest : public PanelTest {
 protected:
  CInstModuleGui* Detached(int typeId = CInstModuleGui::kFrontPanelTypeId) {
    return Add(module, new CInstModuleGui(typeId, module->GetSynth(), module, 0, 0, false));
  }
};

TEST_F(RecordTest, PanelRecordsReadAndWriteBackByteForByte) {
  const std::vector<uint8_t> records[] = {
      // Anchors (left and right bits) and a view rectangle of its own (not all edges set).
      Bytes().F(3).F(4).F(20).F(10).B(0x15).F(-1).F(-2).F(6).F(4).B(0x03).F(1).F(1).F(16).F(8).B(1).data,
      // All edges set: no view rectangle stored; not shown in the parent.
      Bytes().F(0).F(0).F(20).F(10).B(0).B(0x0F).B(0).data,
  };
  for (const std::vector<uint8_t>& record : records) {
    CInstModuleGui* panel = Detached();
    LoadStateBytes(panel, record, 161);
    EXPECT_EQ(StateBytes(panel), record);
  }
  CInstModuleGui* anchored = Detached();
  LoadStateBytes(anchored, records[0], 161);
  EXPECT_TRUE(anchored->HasFlag(Gdiplus::RectEdgeBool::Left));
  EXPECT_FALSE(anchored->HasFlag(Gdiplus::RectEdgeBool::Top));
  EXPECT_TRUE(RectIs(*anchored->GetAnchors(), -1, -2, 6, 4));
  EXPECT_TRUE(RectIs(anchored->GetViewRect(), 3, 4, 16, 8));
  CInstModuleGui* hidden = Detached();
  LoadStateBytes(hidden, records[1], 161);
  EXPECT_FALSE(hidden->IsShownInParent());
  EXPECT_TRUE(RectIs(hidden->GetPanelViewRect(), 1, 1, 16, 8));  // derived: box less the frame
}

TEST_F(RecordTest, AllEdgesWithTheFramelessBitDeriveTheWholeBox) {
  CInstModuleGui* panel = Detached();
  LoadStateBytes(panel, Bytes().F(0).F(0).F(12).F(5).B(0).B(0x1F).B(1).data, 161);
  EXPECT_TRUE(RectIs(panel->GetPanelViewRect(), -1, 0, 10, 5));
  // Linked frameless, the panel writes the bit back.
  AddBoolean(panel, 2, true);
  EXPECT_EQ(StateBytes(panel), (Bytes().F(0).F(0).F(12).F(5).B(0).B(0x1F).B(1).data));
}

TEST_F(RecordTest, BeforeVersion155TheBoxIsIntegersAndThereIsNoAnchorByte) {
  CInstModuleGui* panel = Detached();
  LoadStateBytes(panel, Bytes().F(2).F(3).I(14).I(7).B(0x05).F(1).F(1).F(4).F(2).B(1).data, 154);
  EXPECT_EQ(panel->GetBoxWidth(), 14.0f);
  EXPECT_EQ(panel->GetBoxHeight(), 7.0f);
  EXPECT_EQ(panel->GetAnchorFlags(), 0);
  EXPECT_FALSE(panel->GetAnchors().has_value());
  EXPECT_EQ(panel->GetEdgeFlags(), 0x05);
  // Written back in the current layout.
  EXPECT_EQ(StateBytes(panel), (Bytes().F(2).F(3).F(14).F(7).B(0).B(0x05).F(1).F(1).F(4).F(2).B(1).data));
}

TEST_F(RecordTest, DamagedPanelRecordsFailWithTheArchiveError) {
  const std::vector<uint8_t> record =
      Bytes().F(3).F(4).F(20).F(10).B(0x15).F(-1).F(-2).F(6).F(4).B(0x03).F(1).F(1).F(16).F(8).B(1).data;
  for (size_t size = 0; size < record.size(); ++size) {
    CInstModuleGui* panel = Detached();
    EXPECT_ANY_THROW(LoadStateBytes(panel, std::vector<uint8_t>(record.begin(), record.begin() + long(size)), 161))
        << size;
  }
  // A box of NaN would reach the pixel sizes of the cached picture.
  std::vector<uint8_t> nan = record;
  const uint32_t quietNaN = 0x7FC00000u;
  std::memcpy(&nan[8], &quietNaN, 4);
  try {
    LoadStateBytes(Detached(), nan, 161);
    FAIL() << "NaN accepted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "File corrupted!");
  }
}

TEST_F(RecordTest, ModuleRecordKeepsItsFrontPanelShown) {
  CInstCustom* m = AddModule(root);
  CInstModuleGui* panel = AddPanel(m);
  panel->SetViewRect(true, Gdiplus::RectF(2, 2, 12, 6));
  const std::vector<uint8_t> saved = SaveBytes(m);
  auto loaded = LoadBytes(saved, 161, engine.AsSynth(), root);
  CInstCustom* copy = AsModule(loaded.get());
  ASSERT_NE(copy->GetCurrentPanel(), nullptr);
  EXPECT_EQ(copy->GetCurrentPanel(), copy->GetRememberedFrontPanel());
  EXPECT_EQ(copy->GetPanelMode(), 254);
  EXPECT_TRUE(RectIs(copy->GetPanelRect(), 2, 2, 12, 6));
  EXPECT_EQ(copy->GetBoxWidth(), 16.0f);
  EXPECT_EQ(SaveBytes(copy), saved);
}

TEST_F(RecordTest, PanelModesWithoutTheirPanelsLeaveThePlainBox) {
  RecordingPropertyHooks hooks;
  // 254 without a front panel; 1 without a properties panel (its shift bytes are still read).
  auto front = LoadBytes(ModuleRecord(254, Bytes().B(0).B(0).B(0).data).data, 161, engine.AsSynth(), root);
  EXPECT_EQ(AsModule(front.get())->GetCurrentPanel(), nullptr);
  auto properties = LoadBytes(ModuleRecord(1, Bytes().B(0).B(0).B(0).B(7).B(8).data).data, 161, engine.AsSynth(), root);
  EXPECT_EQ(AsModule(properties.get())->GetCurrentPanel(), nullptr);
  EXPECT_EQ(AsModule(properties.get())->GetPropertiesShiftX(), 7);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"create"});
}

TEST_F(RecordTest, AutomaticFrontPanelBlockByVersion) {
  // Version 161: panel record, order, wireless output state (View, fixed, no receiver paths).
  const std::vector<uint8_t> block =
      Bytes().B(1).F(0).F(0).F(20).F(10).B(0).B(0x0F).B(1).H(5).I(CT_View).B(1).I(0).B(0).B(0).data;
  const std::vector<uint8_t> record = ModuleRecord(0, block).data;
  auto plain = LoadBytes(record, 161);  // no engine: the order stays as stored
  CInstCustom* m = AsModule(plain.get());
  ASSERT_TRUE(m->IsAutoFrontPanelActive());
  EXPECT_EQ(m->GetAutoFrontPanelWirelessIn()->GetOrder(), 5);
  EXPECT_EQ(m->GetCurrentPanel(), nullptr);  // panel mode 0
  EXPECT_EQ(SaveBytes(m), record);
  // Read by a loading engine that is not collecting relinks: the order moves after the others.
  auto bumped = LoadBytes(record, 161, engine.AsSynth(), root);
  EXPECT_EQ(AsModule(bumped.get())->GetAutoFrontPanelWirelessIn()->GetOrder(), 10005);
  // Version 60: the panel record alone (integer box), no order and no wireless state, no relink byte.
  Bytes v60;
  v60.Put<uint16_t>(1).F(8).F(0).F(0).B(1).B('M').B(4).B(5).B(0).B(0).I(6).I(3).B(0).B(0);
  v60.B(1).F(0).F(0).I(20).I(10).B(0x0F).B(1);  // the set's block
  v60.B(0).B(0);                                // no properties set, field flags
  auto old = LoadBytes(v60.data, 60);
  CInstCustom* oldModule = AsModule(old.get());
  ASSERT_TRUE(oldModule->IsAutoFrontPanelActive());
  EXPECT_EQ(oldModule->GetAutoFrontPanelWirelessIn()->GetOrder(), CInstWirelessIn::kDefaultOrder);
  EXPECT_EQ(oldModule->GetAutoFrontPanelGui()->GetBoxWidth(), 20.0f);
}

TEST_F(RecordTest, DamagedSetBlocksFailWithTheArchiveError) {
  const std::vector<uint8_t> record =
      ModuleRecord(0, Bytes().B(1).F(0).F(0).F(20).F(10).B(0).B(0x0F).B(1).H(5).I(CT_View).B(1).I(2).I(1).I(0).I(1).I(1)
                          .B(1).F(0).F(0).F(20).F(8).B(0).B(0x0F).B(1).I(CT_View).B(1).I(0).B(0).data)
          .data;
  ASSERT_NO_THROW(LoadBytes(record, 161));
  for (size_t size = 0; size < record.size(); ++size)
    EXPECT_ANY_THROW(LoadBytes(std::vector<uint8_t>(record.begin(), record.begin() + long(size)), 161)) << size;
}

TEST_F(RecordTest, AutomaticSetPartsHaveIndexPathsAfterTheChildren) {
  Add(module, new ViewProbe(module));  // the parts are numbered after the children
  module->UpdateAutoFrontPanel();
  module->UpdateAutoPropertiesPanel();
  const int count = module->GetContents()->GetChildCount();
  const int moduleIndex = module->GetIndexInParent();
  struct Part {
    CInst* inst;
    int k;
  };
  const Part parts[] = {{module->GetAutoFrontPanelGui(), 0},         {module->GetAutoPropertiesGui(), 1},
                        {module->GetAutoFrontPanelWirelessIn(), 2},  {module->GetAutoFrontPanelWirelessOut(), 3},
                        {module->GetAutoPropertiesWirelessOut(), 4}};
  for (const Part& part : parts) {
    std::vector<int32_t> path;
    ASSERT_TRUE(GetIndexPath(root, part.inst, path)) << part.k;
    EXPECT_EQ(path, (std::vector<int32_t>{count + part.k, moduleIndex}));
    EXPECT_EQ(ResolveIndexPath(root, path, false), part.inst) << part.k;
  }
  // A suspended set's parts keep their numbers but are not found.
  std::vector<int32_t> path;
  module->RemoveAutoFrontPanel();
  ASSERT_TRUE(GetIndexPath(root, parts[0].inst, path));
  EXPECT_EQ(ResolveIndexPath(root, path, false), nullptr);
}

}  // namespace
