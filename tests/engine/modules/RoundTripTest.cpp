// Saving and loading whole module trees: byte-identical round trips, clones, and damaged archives
// that must fail cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineSettings.h"
#include "engine/moduletypes/InstMHelp.h"
#include "engine/synth/Synth.h"
#include "engine/component/LinkPoints.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/modules/ModuleTestKit.h"

namespace {

constexpr int kBoolNotType = 256;  // a primitive that stores nothing of its own

CInst* AddPrimitive(CInstCustom* module, int type, int x, int y, const char* label = "") {
  CInst* inst = CreatePrimitive(type, module->GetSynth(), module, x, y);
  inst->SetLabel(label);
  return Add(module, inst);
}

// A schematic of several types: boundaries (current and legacy ids), a primitive,
// module help, a synced purgeable sub-module with its own inner links, bend points.
std::unique_ptr<CInstCustom> BuildSchematic(CSynth* engine = nullptr) {
  // The order of the steps below matters to the tests: sub is added fourth and is fetched as child
  // 3, and the bent link is made second and is fetched as link 1.
  auto top = std::make_unique<CInstCustom>(1, engine, nullptr, 12, 7);
  top->SetLabel("Top");
  CInstAllIn* in = AddInput(top.get(), 2, 4);
  // Backslash and n separate label from description in one text: this boundary later reads as Gate
  // with the description "opens the gate".
  in->SetLabel("Gate\\nopens the gate");
  AddInput(top.get(), 2, 12, 3)->SetLabel("Level");
  CInst* invert = AddPrimitive(top.get(), kBoolNotType, 10, 4, "not");
  CInstCustom* sub = AddModule(top.get(), 20, 4);
  sub->SetLabel("Inner");
  sub->SetSyncId(5);
  sub->SetPurgeable(true);
  CInstAllIn* subIn = AddInput(sub, 1, 2);
  CInstAllOut* subOut = AddOutput(sub, 20, 2);
  CInst* subNot = AddPrimitive(sub, kBoolNotType, 10, 2);
  Add(sub, new CInstMHelp(170, sub->GetSynth(), sub, 3, 9));
  Connect(sub, subIn->GetOutputAt(0), subNot->GetInput(0));
  Connect(sub, subNot->GetOutputAt(0), subOut->GetInput(0));
  sub->SortBoundaryPrimitives();
  CInstAllOut* out = AddOutput(top.get(), 40, 4);
  out->SetLabel("Result");
  Add(top.get(), new CInstMHelp(170, engine, top.get(), 3, 20));
  Connect(top.get(), in->GetOutputAt(0), invert->GetInput(0));
  CLink* bent = Connect(top.get(), invert->GetOutputAt(0), sub->GetInput(0));
  // EnsurePoints hands back the same list on the second call, so the link ends up with two bend
  // points.
  bent->EnsurePoints()->Add(Gdiplus::Point(15, 8));
  bent->EnsurePoints()->Add(Gdiplus::Point(17, 6));
  bent->SetStraight(true);
  Connect(top.get(), sub->GetOutputAt(0), out->GetInput(0));
  // Boundaries sort by y first, so Gate at 4 gets index 0 and Level at 12 gets index 1.
  top->SortBoundaryPrimitives();
  return top;
}

// Every child's type, label and position, and the links, module by module.
std::string Describe(CInstCustom* module) {
  // Builds one text to compare two trees. A child reads like 256:not@10,4 and a link like 0.0>2.0,
  // meaning child 0, connector 0 to child 2, connector 0. The text of a sub-module follows its own
  // entry. Sync ids, flags and bend points are left out, so these need checks of their own.
  std::string text = "[" + module->GetLabel().str() + "]";
  for (CInst* child : module->GetContents()->GetChildren()) {
    text += FormatCLocale(" %d:%s@%d,%d", child->GetTypeId(), child->GetLabel().GetString(), child->GetX(),
                          child->GetY());
    if (child->IsModule()) text += Describe(AsModule(child));
  }
  for (CLink* link : module->GetContents()->GetLinks())
    text += FormatCLocale(" %d.%d>%d.%d", link->GetSource()->GetOwner()->GetIndexInParent(),
                          link->GetSource()->GetIndex(), link->GetTarget()->GetOwner()->GetIndexInParent(),
                          link->GetTarget()->GetIndex());
  return text;
}

// Equal bytes alone would miss something that Save did not write, so the loaded tree is compared
// with the original as well.
TEST(ModuleRoundTrip, SaveLoadSaveIsByteIdentical) {
  auto top = BuildSchematic();
  const std::vector<uint8_t> first = SaveBytes(top.get());
  auto loaded = LoadBytes(first);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Describe(AsModule(loaded.get())), Describe(top.get()));
  EXPECT_EQ(SaveBytes(loaded.get()), first);
}

TEST(ModuleRoundTrip, LoadedTreeKeepsMarksLabelsAndBendPoints) {
  auto top = BuildSchematic();
  auto loaded = LoadBytes(SaveBytes(top.get()));
  CInstCustom* module = AsModule(loaded.get());
  CInstAllIn* in = module->InputBoundaries()[0];
  EXPECT_EQ(in->GetLabel(), "Gate");
  EXPECT_EQ(in->GetDescription(), "opens the gate");
  EXPECT_EQ(module->InputBoundaries()[1]->GetFlags(), 1);  // the legacy Float input stays fixed
  EXPECT_EQ(module->GetInput(1)->GetDataType(), CT_Float);
  CInstCustom* sub = AsModule(module->GetContents()->GetChildAt(3));
  EXPECT_EQ(sub->GetSyncId(), 5);
  EXPECT_TRUE(sub->IsPurgeable());
  // sub does have a help child, but nothing is linked to it, so the text is empty.
  EXPECT_EQ(sub->GetModuleHelpText(), "");
  CLink* bent = module->GetContents()->GetLinks()[1];
  ASSERT_NE(bent->GetPoints(), nullptr);
  EXPECT_EQ(bent->GetPoints()->GetCount(), 2);
  EXPECT_TRUE(bent->HasFlag(CLink::Straight));
}

// top is built without an engine; the copy takes the engine of root. CloneInst puts the copy into
// its new parent itself, so there is no Add here.
TEST(ModuleRoundTrip, CloneCopiesTheWholeInnerSchematic) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  auto top = BuildSchematic();
  CInst* copy = CloneInst(top.get(), &root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetIndexInParent(), 0);
  EXPECT_EQ(root.GetContents()->GetChildAt(0), copy);
  EXPECT_EQ(Describe(AsModule(copy)), Describe(top.get()));
  EXPECT_EQ(copy->GetSynth(), engine.AsSynth());
  EXPECT_EQ(CloneInst(nullptr, &root), nullptr);
}

// "Save Positions as Bytes" only shapes files written for a version that reads bytes.
class BytePositions : public IEngineSettings {
 public:
  int32_t GetTriggerLimit() const override { return 1000; }
  bool GetDisplayExactFloats() const override { return false; }
  bool GetSavePositionsAsBytes() const override { return true; }
  float GetLinkCurvature() const override { return 0.5f; }
};

TEST(ModuleRoundTrip, BytePositionSettingLeavesClonesWithFullPositions) {
  BytePositions settings;
  IEngineSettings* previous = SetEngineSettings(&settings);
  CInstCustom module(1, nullptr, nullptr, 300, 7);
  Add(&module, CreatePrimitive(kBoolNotType, nullptr, &module, 500, 9));
  CInstCustom root(0, nullptr, nullptr, 0, 0);
  CInst* copy = CloneInst(&module, &root);
  // The settings are a plain pointer to a local object, so the previous ones must be back in place
  // before this function ends. That is done ahead of the ASSERT, which returns from the function
  // at once when it fails.
  SetEngineSettings(previous);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetX(), 300);
  EXPECT_EQ(AsModule(copy)->GetContents()->GetChildAt(0)->GetX(), 500);
  // A file written for version 120 takes the bytes (300 -> 44).
  SetEngineSettings(&settings);
  const std::vector<uint8_t> old = SaveBytes(&module, 120);
  SetEngineSettings(previous);
  // Read under the previous settings: the file version decides that positions are bytes, and 300 -
  // 256 = 44.
  auto loaded = LoadBytes(old, 120);
  EXPECT_EQ(loaded->GetX(), 44);
}

TEST(ModuleRoundTrip, TruncatedArchivesFailCleanly) {
  auto top = BuildSchematic();
  const std::vector<uint8_t> bytes = SaveBytes(top.get());
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
    EXPECT_ANY_THROW(LoadBytes(cut)) << "size " << size;
  }
}

TEST(ModuleRoundTrip, BitFlippedArchivesNeverCrash) {
  MessageBoxRecorder boxes;  // damaged boundary records may report impossible states
  // A real engine: a flipped type id may name any class of the system, engine classes among them.
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  auto top = BuildSchematic();
  const std::vector<uint8_t> bytes = SaveBytes(top.get());
  std::mt19937 random(1234);
  int failures = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> damaged = bytes;
    // Rounds 0 to 3 get 1, 2, 3 and 4 flips, then it starts over. As the engine is used on odd
    // rounds, those have 2 or 4 flips and the others 1 or 3. Two flips can hit the same bit and
    // cancel out.
    const int flips = 1 + round % 4;
    for (int k = 0; k < flips; ++k) damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
    // Every other round inside an engine's module, where the boundary passes run in full.
    const bool withEngine = round % 2 == 1;
    try {
      // As the result isn't kept, a tree that loads is destroyed right here, so tearing down
      // damaged trees is exercised too.
      LoadBytes(damaged, 161, withEngine ? &engine : nullptr, withEngine ? root : nullptr);
    } catch (const std::exception&) {
      ++failures;
    }
  }
  // Surviving the loop is the main check. A flip may just change a value and still load, so no
  // exact number is asked for, just proof that damage is noticed at all.
  EXPECT_GT(failures, 0);
}

}  // namespace
