// Hand-made archives of older file versions (tests/fixtures/modules, made with python3 struct).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/modules/InstModuleGui.h"
#include "engine/component/LinkPoints.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

// Gets the file version from the name: v106_255_children has its underscore at position 4, so
// three characters from position 1 give 106. The resaved check has to come first, since
// v150_auto_panel_sets_resaved would otherwise read as 150. Other names must start with one letter
// and a number, or std::stoi throws.
int FixtureVersion(const std::string& name) {
  if (name.rfind("bad_", 0) == 0 || name.rfind("unknown", 0) == 0 || name.find("resaved") != std::string::npos)
    return 161;
  return std::stoi(name.substr(1, name.find('_') - 1));
}

// Loads without an engine or a parent, and the caller owns the tree. An empty file is reported
// here, but loading still goes ahead with the empty bytes.
std::unique_ptr<CInst> LoadFixture(const std::string& name) {
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(twtest::FixturePath("modules/" + name + ".bin"));
  EXPECT_FALSE(bytes.empty()) << name;
  return LoadBytes(bytes, FixtureVersion(name));
}

// An unchecked cast; the pointer is good only as long as the unique_ptr passed in keeps its
// component.
CInstCustom* Module(const std::unique_ptr<CInst>& inst) { return AsModule(inst.get()); }

// Gives the text of the load error, or an empty string when the load succeeds, so callers compare
// with "" to tell the two apart.
std::string LoadError(const std::string& name) {
  try {
    LoadFixture(name);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(ModuleOldVersions, Version106CountByte255IsTheCount) {
  auto m = LoadFixture("v106_255_children");
  EXPECT_EQ(Module(m)->GetContents()->GetChildCount(), 255);
  EXPECT_EQ(Module(m)->GetContents()->GetChildAt(254)->GetIndexInParent(), 254);
}

TEST(ModuleOldVersions, InputBoundaryStateBeforeVersion60) {
  auto m = LoadFixture("v59_input_boundary");
  CInstAllIn* in = Module(m)->InputBoundaries().at(0);
  EXPECT_EQ(in->GetFlags(), 1);                               // 7 reduced
  EXPECT_EQ(in->GetOutputAt(0)->GetDataType(), CT_Poly);      // 26 mapped
  EXPECT_EQ(Module(m)->GetInput(0)->GetDataType(), CT_Poly);  // the pair agrees
  EXPECT_EQ(in->GetLabel(), "lab");                           // exchanged before version 127
  EXPECT_EQ(in->GetDescription(), "desc");
}

// From version 60 the flags are kept as stored, 7 here. The exchange of label and description
// still applies at version 60 but is skipped when the description is empty, as it would leave the
// boundary without a label.
TEST(ModuleOldVersions, InputBoundaryStateFromVersion60) {
  auto m60 = LoadFixture("v60_input_boundary");
  CInstAllIn* in = Module(m60)->InputBoundaries().at(0);
  EXPECT_EQ(in->GetFlags(), 7);
  EXPECT_EQ(in->GetLabel(), "name");  // empty description: no exchange
  auto m127 = LoadFixture("v127_input_boundary");
  in = Module(m127)->InputBoundaries().at(0);
  EXPECT_EQ(in->GetOutputAt(0)->GetDataType(), CT_FloatArray);  // 10 mapped
  EXPECT_EQ(in->GetLabel(), "name");
  EXPECT_EQ(in->GetDescription(), "kept");
}

// At version 144 loading parts the stored text into label and description; at 145 the mark {$ss$}
// is left in the label as plain text.
TEST(ModuleOldVersions, OutputBoundaryLabelSplitBeforeVersion145) {
  auto m144 = LoadFixture("v144_output_boundary");
  CInstAllOut* out = Module(m144)->OutputBoundaries().at(0);
  EXPECT_EQ(out->GetLabel(), "Left");
  EXPECT_EQ(out->GetDescription(), "Right");
  auto m145 = LoadFixture("v145_output_boundary");
  EXPECT_EQ(Module(m145)->OutputBoundaries().at(0)->GetLabel(), "Left{$ss$}Right");
}

TEST(ModuleOldVersions, LegacyOutputIdLoadsAsFixedMonoBoundary) {
  auto m = LoadFixture("v144_legacy_output");
  CInstAllOut* out = Module(m)->OutputBoundaries().at(0);
  EXPECT_EQ(out->GetTypeId(), 139);
  EXPECT_EQ(out->GetFlags(), 1);
  EXPECT_EQ(out->GetInput(0)->GetDataType(), CT_Mono);
  EXPECT_EQ(Module(m)->GetOutputAt(0)->GetDataType(), CT_Mono);
  // The new id is what gets saved. It fills the first two bytes, low byte first, so 139 is stored
  // as 139 and 0; the shift binds tighter than the bitwise or.
  const std::vector<uint8_t> saved = SaveBytes(out);
  EXPECT_EQ(saved[0] | saved[1] << 8, 139);
}

TEST(ModuleOldVersions, OldLinkRecords) {
  auto m125 = LoadFixture("v125_link_points");
  ASSERT_EQ(Module(m125)->GetContents()->GetLinks().size(), 1u);
  auto m61 = LoadFixture("v61_links");
  const auto& links = Module(m61)->GetContents()->GetLinks();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]->GetSourcePosition(), 0);
  EXPECT_EQ(links[1]->GetSourcePosition(), 1);
}

// The empty slot leaves no gap: the children are numbered 0 to 3, and the link must end at the
// right ones in the closed-up list. A link that names the empty slot has no component to attach to
// and makes the load fail.
TEST(ModuleOldVersions, EmptySlotIsDroppedAndLinksSurvive) {
  auto m = LoadFixture("v161_empty_slot");
  CSchematicContents* contents = Module(m)->GetContents();
  ASSERT_EQ(contents->GetChildCount(), 4);
  ASSERT_EQ(contents->GetLinks().size(), 1u);
  CLink* link = contents->GetLinks()[0];
  EXPECT_EQ(link->GetSource()->GetOwner(), contents->GetChildAt(2));
  EXPECT_EQ(link->GetTarget()->GetOwner(), contents->GetChildAt(3));
  EXPECT_EQ(contents->GetChildAt(3)->GetIndexInParent(), 3);
  EXPECT_NE(LoadError("v161_link_to_empty_slot"), "");
}

TEST(ModuleOldVersions, PropertiesPanelModeKeepsTheShiftBytesAndMarks) {
  auto m = LoadFixture("v161_properties_mode");
  EXPECT_EQ(Module(m)->GetPropertiesShiftX(), 3);
  EXPECT_EQ(Module(m)->GetPropertiesShiftY(), 4);
  EXPECT_EQ(Module(m)->GetSyncId(), 7);
  EXPECT_TRUE(Module(m)->HasError());
  ASSERT_NE(Module(m)->GetCurrentPanel(), nullptr);
  EXPECT_TRUE(Module(m)->GetCurrentPanel()->IsPropertiesPanel());
  // Saved back as read: the panel mode with its shift bytes, the relink byte set.
  EXPECT_EQ(SaveBytes(m.get()), twtest::ReadFileBytes(twtest::FixturePath("modules/v161_properties_mode.bin")));
}

// Version 120 positions are single bytes, as the round trip tests show with 300 turning into 44.
// Version 121 can go beyond 255: 1020 in one byte would come back as 252.
TEST(ModuleOldVersions, PositionsByVersionAndWrapping) {
  auto m120 = LoadFixture("v120_positions");
  EXPECT_EQ(m120->GetX(), 250);
  EXPECT_EQ(Module(m120)->GetContents()->GetChildAt(0)->GetX(), 200);
  auto m121 = LoadFixture("v121_positions");
  EXPECT_EQ(m121->GetX(), 1);
  EXPECT_EQ(m121->GetY(), 1020);
  CInst* child = Module(m121)->GetContents()->GetChildAt(0);
  EXPECT_EQ(child->GetX(), 255);
  EXPECT_EQ(child->GetY(), 1020);
}

TEST(ModuleOldVersions, DamagedCountsAndUnknownTypesFailWithTheirTexts) {
  EXPECT_EQ(LoadError("bad_child_count"), "File corrupted!");
  EXPECT_EQ(LoadError("bad_link_count"), "File corrupted!");
  EXPECT_EQ(LoadError("unknown_type"), "Schematic Load: Type (999) not found");
}

}  // namespace

namespace {

TEST(ModuleOldVersions, EarliestBoundaryStates) {
  auto v5 = LoadFixture("v5_boundaries");
  CInstCustom* m = Module(v5);
  EXPECT_EQ(m->InputBoundaries().at(0)->GetOutputAt(0)->GetDataType(), CT_Float);
  EXPECT_EQ(m->OutputBoundaries().at(0)->GetInput(0)->GetDataType(), CT_Int);
  EXPECT_EQ(m->InputBoundaries()[0]->GetFlags(), 0);
  auto v10 = LoadFixture("v10_input_boundary");
  EXPECT_EQ(Module(v10)->InputBoundaries().at(0)->GetFlags(), 1);
  EXPECT_EQ(Module(v10)->InputBoundaries()[0]->GetLabel(), "in");
  auto v11 = LoadFixture("v11_input_boundary");
  CInstAllIn* in = Module(v11)->InputBoundaries().at(0);
  EXPECT_EQ(in->GetOutputAt(0)->GetDataType(), CT_Boolean);
  EXPECT_EQ(in->GetLabel(), "note");  // before version 127 label and description change places
  EXPECT_EQ(in->GetDescription(), "in");
}

}  // namespace


namespace {

// Every hand-made archive, cut short at every length and with random bits flipped, loads or fails
// with an error: never a crash (the sanitizer build also watches for leaks and huge allocations).
TEST(ModuleOldVersions, DamagedFixturesFailCleanly) {
  MessageBoxRecorder boxes;
  // The seed is fixed, but the directory order is not specified, so which flips a given file gets
  // can differ between systems.
  std::mt19937 random(99);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(twtest::FixturePath("modules"))) {
    if (entry.path().extension() != ".bin") continue;
    ++files;
    const std::string name = entry.path().stem().string();
    const std::vector<uint8_t> bytes = twtest::ReadFileBytes(entry.path().string());
    // Stops one byte short of the full file, which may load. Since each shorter length must throw,
    // a fixture can't end in bytes the loader doesn't need.
    for (size_t size = 0; size < bytes.size(); ++size) {
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
      EXPECT_ANY_THROW(LoadBytes(cut, FixtureVersion(name))) << name << " cut at " << size;
    }
    // Each round flips one bit: 1u << 3 turns 0x05 into 0x0D. A flip can leave a readable archive,
    // so both outcomes are accepted, and a tree that loads is deleted at once because the result
    // is not kept.
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> damaged = bytes;
      damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
      try {
        LoadBytes(damaged, FixtureVersion(name));
      } catch (const std::exception&) {
      }
    }
  }
  // Without a lower limit an empty fixture folder would pass, as the loop would have nothing to
  // check.
  EXPECT_GE(files, 20);
}

}  // namespace

namespace {

TEST(ModuleOldVersions, AutomaticPanelSetsAreKeptAndWrittenInTheCurrentLayout) {
  auto current = LoadFixture("v161_auto_panel_sets");
  EXPECT_TRUE(Module(current)->HasAutoFrontPanelSet());
  EXPECT_TRUE(Module(current)->HasAutoPropertiesSet());
  EXPECT_EQ(SaveBytes(current.get()), twtest::ReadFileBytes(twtest::FixturePath("modules/v161_auto_panel_sets.bin")));
  // SaveBytes writes version 161 by default, so the version 150 file can't be compared with
  // itself; the resaved fixture holds the expected result in the 161 layout.
  auto older = LoadFixture("v150_auto_panel_sets");
  EXPECT_TRUE(Module(older)->HasAutoFrontPanelSet());
  EXPECT_FALSE(Module(older)->HasAutoPropertiesSet());
  EXPECT_EQ(SaveBytes(older.get()),
            twtest::ReadFileBytes(twtest::FixturePath("modules/v150_auto_panel_sets_resaved.bin")));
}

}  // namespace
