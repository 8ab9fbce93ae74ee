// Components of retired primitive types: created as their built-in replacement modules, reading the
// retired primitive's record, and saved as ordinary modules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/RetiredPrimitives.h"
#include "catalogue/Symbols303To1199.h"
#include "catalogue/retired/InstDeprecated.h"
#include "engine/InstCustom.h"
#include "engine/ModulePrimitives.h"
#include "engine/SchematicContents.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "tests/engine/modules/FakeEngine.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test gets a new fixture object and so its own fake engine, but the factory table is reached
// through a global accessor and outlives the test. SetUp therefore rebuilds it and TearDown
// empties it, so tests may clear or re-register entries without affecting the next one.
class RetiredTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunMode(2);
    RegisterUpperPrimitiveSymbols();  // the FFT type's connectors
    GetPrimitiveFactoryTable()->Clear();
    RegisterModulePrimitives();
    RegisterRetiredPrimitives();
  }
  void TearDown() override { GetPrimitiveFactoryTable()->Clear(); }

  // Wraps the raw pointer from the factory so the test owns the component. An id with no
  // registered entry gives an empty pointer, and the parent is always null, so the result is a
  // top-level component.
  std::unique_ptr<CInst> Create(int id, int x = 0, int y = 0) {
    return std::unique_ptr<CInst>(CreatePrimitive(id, engine.AsSynth(), nullptr, x, y));
  }

  FakeEngine engine;
};

// Fixture("v161_retired") reads retired/v161_retired.bin.
std::vector<uint8_t> Fixture(const std::string& name) {
  return twtest::ReadFileBytes(twtest::FixturePath("retired/" + name + ".bin"));
}

// Loads one record from memory, giving the same version to the archive and to the loader. The
// final position check catches a retired state that consumes too few or too many bytes even when
// the load itself succeeds.
std::unique_ptr<CInst> LoadRecord(const std::vector<uint8_t>& bytes, int version, CSynth* synth) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  std::unique_ptr<CInst> inst(LoadInst(ar, version, synth, nullptr));
  EXPECT_EQ(ar.GetPosition(), bytes.size()) << "record not read to its end";
  return inst;
}

// The cast of top is unchecked, so it must be a module. A missing child only records a failure and
// comes back as null.
CInstCustom* ChildModule(CInst* top, int index) {
  CInst* child = static_cast<CInstCustom*>(top)->GetContents()->GetChildAt(index);
  EXPECT_TRUE(child && child->IsModule()) << index;
  return static_cast<CInstCustom*>(child);
}

// A component of the FFT type (its third input is the trigger input) that records its triggers.
class FftStandIn : public CInst {
 public:
  // Passing 1195 to the base class makes this an FFT component by type id; SetUp must have
  // registered that type's symbol first.
  FftStandIn(CSynth* synth, CInstCustom* parent) : CInst(1195, synth, parent, 0, 0) {}
  void L2R_TriggerId(TriggerId id, int i) override { triggers.push_back({id, i}); }
  // Each entry holds the trigger id first, then the zero-based input index.
  std::vector<std::pair<TriggerId, int>> triggers;
};

TEST_F(RetiredTest, EveryRetiredIdBecomesItsBuiltInModuleOrFailsCleanly) {
  GetPrimitiveFactoryTable()->Clear();
  RegisterModulePrimitives();
  EXPECT_EQ(Create(48), nullptr);  // nothing stands in before registration
  RegisterRetiredPrimitives();
  RegisterRetiredPrimitives();  // a second call changes nothing

  int built = 0;
  for (int id = 1; id < CPrimitiveFactoryTable::kSlots; ++id) {
    if (!IsRetiredPrimitiveId(id)) continue;
    const int resource = GetRetiredModuleResourceId(id);
    // A non-zero reader type means the old state belongs to a component inside the module. Id 146,
    // for example, has reader 1191 and resource 4556, so its error text must contain "4556".
    if (GetRetiredStateReaderType(id) != 0) {
      // Their modules would hand the old state to component classes this build lacks: the load
      // stops with the missing built-in module instead of misreading the state.
      try {
        Create(id);
        ADD_FAILURE() << "retired id " << id << " was built";
      } catch (const CTextException& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(resource)), std::string::npos) << e.what();
      }
      continue;
    }
    std::unique_ptr<CInst> inst = Create(id, 33, 44);
    ASSERT_NE(inst, nullptr) << id;
    // The factory returns a plain CInst, so the checked cast is what proves that the replacement
    // class was built.
    auto* module = dynamic_cast<CInstDeprecated*>(inst.get());
    ASSERT_NE(module, nullptr) << id;
    ++built;
    EXPECT_EQ(module->GetRetiredTypeId(), id);
    // The component remembers its retired id but reports type 1, the type under which it is saved.
    EXPECT_EQ(module->GetTypeId(), 1) << id;
    EXPECT_EQ(module->GetLabel(), GetRetiredModuleLabel(resource)) << id;
    // The position given at creation, not the one stored in the built-in module.
    EXPECT_EQ(module->GetX(), 33);
    EXPECT_EQ(module->GetY(), 44);
    EXPECT_EQ(module->GetSyncId(), 0);
  }
  // Of the 91 retired ids, seven need a state reader (87, 146, 182, 479, 480, 503 and 504) and
  // throw above, which leaves 84.
  EXPECT_EQ(built, 84);
  // Both ids share resource 4500 and hence its label.
  for (int id : {31, 201}) EXPECT_EQ(Create(id)->GetLabel(), "Dummy");
}

TEST_F(RetiredTest, OnlyTheListedIdsWaitForTheRelinkAfterLoading) {
  engine.collectingRelinks = true;
  std::unique_ptr<CInst> graph = Create(178);
  std::unique_ptr<CInst> display = Create(48);
  EXPECT_EQ(engine.relinkQueue, std::vector<CInst*>{graph.get()});
  EXPECT_TRUE(engine.collectingRelinks);  // the built-in module load restores the flag

  engine.collectingRelinks = false;
  engine.relinkQueue.clear();
  std::unique_ptr<CInst> later = Create(178);
  EXPECT_TRUE(engine.relinkQueue.empty());  // queued only while a schematic loads
}

TEST_F(RetiredTest, RelinkOfTheGraphReplacementTriggersItsFft) {
  std::unique_ptr<CInst> graph = Create(178);
  auto* module = static_cast<CInstCustom*>(graph.get());
  module->RefreshLinks();  // no FFT component: nothing happens

  // The search descends into sub-modules.
  auto* inner = new CInstCustom(1, engine.AsSynth(), module, 0, 0);
  module->GetContents()->AddChild(inner);
  auto* fft = new FftStandIn(engine.AsSynth(), inner);
  inner->GetContents()->AddChild(fft);
  // Taken before the relink, so that the check below can tell a newly issued trigger id from an
  // old one.
  const TriggerId before = engine.triggerId;
  module->RefreshLinks();
  ASSERT_EQ(fft->triggers.size(), 1u);
  // Index 2 is the third input, counted from zero.
  EXPECT_EQ(fft->triggers[0].second, 2);
  EXPECT_GT(fft->triggers[0].first, before);

  // Other retired ids do nothing after loading.
  std::unique_ptr<CInst> display = Create(48);
  auto* other = new FftStandIn(engine.AsSynth(), static_cast<CInstCustom*>(display.get()));
  static_cast<CInstCustom*>(display.get())->GetContents()->AddChild(other);
  display->RefreshLinks();
  EXPECT_TRUE(other->triggers.empty());
}

TEST_F(RetiredTest, StoredSchematicIsConvertedToModules) {
  // Without this flag the relink queue would stay empty and the check on child 6 would fail.
  engine.collectingRelinks = true;
  std::unique_ptr<CInst> top = LoadRecord(Fixture("v161_retired"), 161, engine.AsSynth());
  ASSERT_NE(top, nullptr);
  auto* contents = static_cast<CInstCustom*>(top.get())->GetContents();
  ASSERT_EQ(contents->GetChildCount(), 8);

  struct Expected {
    int retiredId;
    const char* label;
    int x, y;
  };
  // Listed in child order. Labels come from the stored record: id 120 shows "Old table" although
  // its built-in label is "Dead Primitive", and id 31 shows "Mine" instead of "Dummy".
  const Expected expected[] = {
      {48, "FFT Display", 10, 20}, {120, "Old table", 30, 20}, {526, "FLStudio", 50, 20}, {31, "Mine", 10, 40},
      {201, "Dummy", 30, 40},      {156, "WFile", 50, 40},     {178, "GraphFFT", 70, 40},
  };
  for (int i = 0; i < 7; ++i) {
    auto* module = dynamic_cast<CInstDeprecated*>(ChildModule(top.get(), i));
    ASSERT_NE(module, nullptr) << i;
    EXPECT_EQ(module->GetRetiredTypeId(), expected[i].retiredId);
    EXPECT_EQ(module->GetLabel(), expected[i].label);
    EXPECT_EQ(module->GetX(), expected[i].x);
    EXPECT_EQ(module->GetY(), expected[i].y);
    EXPECT_EQ(module->GetParent(), top.get());
  }
  CInstCustom* after = ChildModule(top.get(), 7);
  // The last child was an ordinary module in the file. It reads correctly only if each retired
  // state before it was consumed to the exact byte.
  EXPECT_EQ(dynamic_cast<CInstDeprecated*>(after), nullptr);
  EXPECT_EQ(after->GetLabel(), "After");
  // Child 6 is the replacement of id 178, the one component here that waits for a relink.
  EXPECT_EQ(engine.relinkQueue, std::vector<CInst*>{contents->GetChildAt(6)});

  // Saved, every retired component is an ordinary module record of type 1.
  const std::vector<uint8_t> saved = SaveBytes(top.get());
  EXPECT_EQ(saved, Fixture("v161_retired_resaved"));

  // Read again, the file no longer needs the retired types.
  GetPrimitiveFactoryTable()->Clear();
  // The retired types are deliberately left unregistered, so a record still using one could not be
  // rebuilt.
  RegisterModulePrimitives();
  std::unique_ptr<CInst> again = LoadRecord(saved, 161, engine.AsSynth());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dynamic_cast<CInstDeprecated*>(ChildModule(again.get(), 0)), nullptr);
  EXPECT_EQ(ChildModule(again.get(), 0)->GetLabel(), "FFT Display");
  // Saving the reloaded schematic gives identical bytes, so the conversion happens once and is
  // stable afterwards.
  EXPECT_EQ(SaveBytes(again.get()), saved);
}

// Id 526 stores one state byte from version 115 on and none in 114. Reading a byte here would
// shift the records that follow, which the labels and the x position of the later children would
// reveal.
TEST_F(RetiredTest, OlderFileWithBytePositionsAndNoStateOfTheFruityId) {
  std::unique_ptr<CInst> top = LoadRecord(Fixture("v114_retired"), 114, engine.AsSynth());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(ChildModule(top.get(), 0)->GetLabel(), "FLStudio");
  EXPECT_EQ(ChildModule(top.get(), 1)->GetLabel(), "x");
  EXPECT_EQ(ChildModule(top.get(), 1)->GetX(), 30);
  EXPECT_EQ(ChildModule(top.get(), 2)->GetLabel(), "After");
}

TEST_F(RetiredTest, UnreadableStateFailsTheLoad) {
  struct Case {
    const char* fixture;
    const char* message;
  };
  // Each message is a fragment searched for in the exception text; 4580 is the resource id of the
  // module that cannot be found.
  const Case cases[] = {
      {"v161_retired_negative_count", "File corrupted!"},
      {"v161_retired_float_array", "4580"},  // its built-in module is not part of this build
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Fixture(c.fixture);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetFileVersion(161);
    try {
      // Reached in full only if the load wrongly succeeds; the component is then freed before the
      // failure is recorded.
      delete LoadInst(ar, 161, engine.AsSynth(), nullptr);
      ADD_FAILURE() << c.fixture << " loaded";
    } catch (const CTextException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.fixture << ": " << e.what();
    }
  }
}

}  // namespace
