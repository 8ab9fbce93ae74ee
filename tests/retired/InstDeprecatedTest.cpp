// Components of retired primitive types: created as their built-in replacement modules, reading the
// retired primitive's record, and saved as ordinary modules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/RetiredPrimitives.h"
#include "catalogue/Symbols303To1199.h"
#include "retired/InstDeprecated.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/panels/ModulePrimitives.h"
#include "engine/modules/SchematicContents.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "tests/engine/modules/FakeEngine.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "tests/support/TestSupport.h"
#include "values/ValuePrimitives.h"

namespace {

// The primitive factory table is shared by the whole program, so each test starts and ends with it
// cleared. Components are locals of the test bodies, so they are destroyed before the fixture's
// engine, which they were built with.
class RetiredTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunMode(ERunMode::Vst2Plugin);
    RegisterUpperPrimitiveSymbols();  // the FFT type's connectors
    // Clearing comes before the three registrations, so the table holds only what they put there,
    // whatever ran earlier.
    GetPrimitiveFactoryTable()->Clear();
    RegisterModulePrimitives();
    RegisterValuePrimitives();
    RegisterRetiredPrimitives();
  }
  void TearDown() override { GetPrimitiveFactoryTable()->Clear(); }

  // Builds a component through the factory table without reading a record, so it has no stored
  // label or state. It has no parent and the caller owns it; an id with no registration gives
  // null.
  std::unique_ptr<CInst> Create(int id, int x = 0, int y = 0) {
    return std::unique_ptr<CInst>(CreatePrimitive(id, engine.AsSynth(), nullptr, x, y));
  }

  FakeEngine engine;
};

std::vector<uint8_t> Fixture(const std::string& name) {
  return twtest::ReadFileBytes(twtest::FixturePath("retired/" + name + ".bin"));
}

// Reads one component record that must fill the bytes exactly. The position check catches a reader
// that takes too little of its state, which would otherwise shift every record after it. A null
// result is returned as it is, so callers test for it.
std::unique_ptr<CInst> LoadRecord(const std::vector<uint8_t>& bytes, int version, CSynth* synth) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  std::unique_ptr<CInst> inst(LoadInst(ar, version, synth, nullptr));
  EXPECT_EQ(ar.GetPosition(), bytes.size()) << "record not read to its end";
  return inst;
}

// The top component must itself be a module, as its cast is unchecked. The null test comes first
// in the expectation, so an empty slot is reported rather than dereferenced.
CInstCustom* ChildModule(CInst* top, int index) {
  CInst* child = static_cast<CInstCustom*>(top)->GetContents()->GetChildAt(index);
  EXPECT_TRUE(child && child->IsModule()) << index;
  return static_cast<CInstCustom*>(child);
}

// A float array holding the given values, read from its stored state.
std::unique_ptr<CInst> FloatArrayOf(CSynth* synth, CInstCustom* parent, const std::vector<float>& values) {
  // Type 350 comes from the factory table, so the value primitives must be registered before this
  // is called.
  std::unique_ptr<CInst> array(CreatePrimitive(350, synth, parent, 0, 0));
  CMemFile file;
  {
    // The inner block ends the archive's life before the file's bytes are taken, so nothing is
    // still held in its buffer.
    CArchive ar(&file, CArchive::store);
    // The state is a 32-bit count followed by the floats: {1, 0, 0, 0} is written as 4 and then
    // four floats, 20 bytes in all.
    ar << static_cast<int32_t>(values.size());
    for (float v : values) ar << v;
    ar.Close();
  }
  LoadStateBytes(array.get(), file.Bytes());
  return array;
}

// Asks for the array under a new trigger id on each call and returns a copy. A null answer also
// becomes an empty vector, so an expectation of "empty" holds for both cases.
std::vector<float> ArrayAt(CInst* inst, int output) {
  const FloatArray* values = inst->R2L_GetFloatArray(inst->NewTriggerId(), output);
  return values ? *values : std::vector<float>{};
}

// A component that offers an area on its output 0.
class AreaSource : public ValueInst {
 public:
  AreaSource(CSynth* synth, CInstCustom* parent) : ValueInst(synth, parent) {}
  // Hands out a pointer to the member, so a test can change the area after construction and the
  // next request sees the new values.
  AreaValue* R2L_GetArea(TriggerId, int) override { return &area; }
  AreaValue area{0.0f, 0.0f, 10.0f, 5.0f};
};

TEST_F(RetiredTest, EveryRetiredIdBecomesItsBuiltInModule) {
  // SetUp has already registered the retired types, so the table is rebuilt without them to check
  // the state before registration.
  GetPrimitiveFactoryTable()->Clear();
  RegisterModulePrimitives();
  RegisterValuePrimitives();
  EXPECT_EQ(Create(48), nullptr);  // nothing stands in before registration
  RegisterRetiredPrimitives();
  RegisterRetiredPrimitives();  // a second call changes nothing

  int built = 0;
  for (int id = 1; id < CPrimitiveFactoryTable::kSlots; ++id) {
    if (!IsRetiredPrimitiveId(id)) continue;
    const int resource = GetRetiredModuleResourceId(id);
    std::unique_ptr<CInst> inst = Create(id, 33, 44);
    ASSERT_NE(inst, nullptr) << id;
    auto* module = dynamic_cast<CInstDeprecated*>(inst.get());
    ASSERT_NE(module, nullptr) << id;
    ++built;
    EXPECT_EQ(module->GetRetiredTypeId(), id);
    // The module reports type 1, the ordinary module type, which is what it is saved as; the
    // retired id is kept separately.
    EXPECT_EQ(module->GetTypeId(), 1) << id;
    EXPECT_EQ(module->GetLabel(), GetRetiredModuleLabel(resource)) << id;
    // The position given at creation, not the one stored in the built-in module.
    EXPECT_EQ(module->GetX(), 33);
    EXPECT_EQ(module->GetY(), 44);
    EXPECT_EQ(module->GetSyncId(), 0);
    // A module that takes the retired primitive's state holds the component that reads it.
    if (const int reader = GetRetiredStateReaderType(id)) {
      // A reader type of 0 means that the module takes no old state, and the check is skipped. The
      // search is recursive because the reader may sit inside a sub-module.
      CInst* component = module->FindChildByTypeRecursive(reader);
      ASSERT_NE(component, nullptr) << id;
      EXPECT_EQ(component->GetTypeId(), reader) << id;
    }
  }
  // The loop skips ids that are not retired, so an id dropped from the list by mistake would go
  // unnoticed without this total.
  EXPECT_EQ(built, 91);
  for (int id : {31, 201}) EXPECT_EQ(Create(id)->GetLabel(), "Dummy");
}

TEST_F(RetiredTest, OnlyTheListedIdsWaitForTheRelinkAfterLoading) {
  engine.collectingRelinks = true;
  std::unique_ptr<CInst> graph = Create(178);
  std::unique_ptr<CInst> display = Create(48);
  // Both components were created while relinks were being collected, yet only the one for 178 is
  // queued; 48 shows that being retired is not enough.
  EXPECT_EQ(engine.relinkQueue, std::vector<CInst*>{graph.get()});
  EXPECT_TRUE(engine.collectingRelinks);  // the built-in module load restores the flag

  engine.collectingRelinks = false;
  engine.relinkQueue.clear();
  std::unique_ptr<CInst> later = Create(178);
  EXPECT_TRUE(engine.relinkQueue.empty());  // queued only while a schematic loads
}

TEST_F(RetiredTest, RelinkOfTheGraphReplacementRunsItsFft) {
  std::unique_ptr<CInst> graph = Create(178);
  auto* module = static_cast<CInstCustom*>(graph.get());
  auto* fft = module->FindChildByTypeRecursive(1195);
  ASSERT_NE(fft, nullptr);
  module->RefreshLinks();  // no input yet: the transform has nothing to do
  EXPECT_TRUE(ArrayAt(fft, 0).empty());

  // An impulse on the FFT's real input: the relink after loading transforms it.
  CInst* impulse = Add(module, FloatArrayOf(engine.AsSynth(), module, {1, 0, 0, 0}).release());
  // The link is made inside the module that owns both ends; the array was added to it just before,
  // with ownership released to it.
  Connect(module, impulse->GetOutputAt(0), fft->GetInput(0));
  EXPECT_TRUE(ArrayAt(fft, 0).empty());  // linking the array input does not transform
  module->RefreshLinks();
  // An impulse at index 0 has a transform of 1 in every bin, and the forward transform divides by
  // the length: 1 / 4 = 0.25. Its imaginary part is 0 throughout.
  EXPECT_EQ(ArrayAt(fft, 0), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(ArrayAt(fft, 1), (std::vector<float>{0, 0, 0, 0}));

  // Other retired ids do nothing after loading, even when they hold an FFT.
  std::unique_ptr<CInst> fftModule = Create(479);
  auto* other = static_cast<CInstCustom*>(fftModule.get());
  CInst* otherFft = other->FindChildByTypeRecursive(1195);
  CInst* source = Add(other, FloatArrayOf(engine.AsSynth(), other, {1, 0}).release());
  Connect(other, source->GetOutputAt(0), otherFft->GetInput(0));
  other->RefreshLinks();
  // The wiring matches the 178 case, so what decides whether the relink transforms is the retired
  // id, not the presence of an FFT.
  EXPECT_TRUE(ArrayAt(otherFft, 0).empty());
}

TEST_F(RetiredTest, RelinkOfTheGuiReplacementSizesItsFrontPanelFromTheLinkedArea) {
  // The outer module gives the replacement and the area source a common parent, which the link
  // between them is made in.
  CInstCustom top(1, engine.AsSynth(), nullptr, 0, 0);
  auto* gui = static_cast<CInstCustom*>(Add(&top, Create(146).release()));
  EXPECT_EQ(gui->GetLabel(), "GUI (deprecated)");
  auto* panel = dynamic_cast<CInstModuleGui*>(gui->FindChildByTypeRecursive(1191));
  ASSERT_NE(panel, nullptr);
  // An assertion that stops the test, because input 1 is used below.
  ASSERT_EQ(gui->GetInputCount(), 2);
  const Gdiplus::RectF before = panel->GetPanelViewRect();

  gui->RefreshLinks();  // nothing linked to input 1: nothing changes
  EXPECT_EQ(panel->GetPanelViewRect().Width, before.Width);
  EXPECT_EQ(panel->GetBoxWidth(), 6.0f);

  auto* source = Add(&top, new AreaSource(engine.AsSynth(), &top));
  source->area = AreaValue(1.0f, 1.0f, 10.0f, 5.0f);
  Connect(&top, source->GetOutputAt(0), gui->GetInput(1));
  gui->RefreshLinks();
  // The box gets two units of frame each side and one at top and bottom: an area placed inside the
  // frame fits whole.
  EXPECT_EQ(panel->GetBoxWidth(), 14.0f);
  // For the 10 by 5 area the box is 10 + 2 * 2 = 14 wide and 5 + 2 * 1 = 7 high, so the view
  // inside the frame has the size of the area.
  EXPECT_EQ(panel->GetBoxHeight(), 7.0f);
  const Gdiplus::RectF view = panel->GetPanelViewRect();
  EXPECT_EQ(view.X, 1.0f);
  EXPECT_EQ(view.Y, 1.0f);
  EXPECT_EQ(view.Width, 10.0f);
  EXPECT_EQ(view.Height, 5.0f);
  // 15 is 1 + 2 + 4 + 8, one bit for each of the four edges.
  EXPECT_EQ(panel->GetEdgeFlags(), 15);  // every edge on the frame margin
  EXPECT_EQ(gui->GetPanelRect().Width, 10.0f);
}

TEST_F(RetiredTest, StoredSchematicIsConvertedToModules) {
  // Stands for the state during a schematic load; without it the 178 component would not be queued
  // for the check further down.
  engine.collectingRelinks = true;
  std::unique_ptr<CInst> top = LoadRecord(Fixture("v161_retired"), 161, engine.AsSynth());
  ASSERT_NE(top, nullptr);
  auto* contents = static_cast<CInstCustom*>(top.get())->GetContents();
  // Seven retired components and one ordinary module at the end. The last one loads properly only
  // if each record before it was read to its exact length.
  ASSERT_EQ(contents->GetChildCount(), 8);

  struct Expected {
    int retiredId;
    const char* label;
    int x, y;
  };
  // Ids 31 and 201 both build a module labelled "Dummy", so "Mine" can only have come from the
  // stored record: a stored label replaces the built-in one.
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
  EXPECT_EQ(dynamic_cast<CInstDeprecated*>(after), nullptr);
  EXPECT_EQ(after->GetLabel(), "After");
  // Index 6 is the 178 component, the only one of the seven that waits for the relink.
  EXPECT_EQ(engine.relinkQueue, std::vector<CInst*>{contents->GetChildAt(6)});

  // Saved, every retired component is an ordinary module record of type 1.
  const std::vector<uint8_t> saved = SaveBytes(top.get());
  EXPECT_EQ(saved, Fixture("v161_retired_resaved"));

  // Read again, the file no longer needs the retired types.
  GetPrimitiveFactoryTable()->Clear();
  // The retired types are left unregistered on purpose, so the second load succeeds only if the
  // saved bytes hold no retired ids.
  RegisterModulePrimitives();
  RegisterValuePrimitives();
  std::unique_ptr<CInst> again = LoadRecord(saved, 161, engine.AsSynth());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dynamic_cast<CInstDeprecated*>(ChildModule(again.get(), 0)), nullptr);
  EXPECT_EQ(ChildModule(again.get(), 0)->GetLabel(), "FFT Display");
  // Saving what was just read gives the same bytes, so the conversion happens once and later saves
  // are stable.
  EXPECT_EQ(SaveBytes(again.get()), saved);
}

TEST_F(RetiredTest, EachLoadNamesItsRetiredTypesOnceOnTheDebugOutput) {
  // The capture lives across both loads and its text accumulates, so the expected count equals the
  // load number: 1, then 2. A message given once per program would fail on the second pass, and
  // one repeated within a load on the first.
  twtest::DebugCapture debug;
  for (int load = 1; load <= 2; ++load) {
    std::unique_ptr<CInst> top = LoadRecord(Fixture("v161_retired"), 161, engine.AsSynth());
    ASSERT_NE(top, nullptr);
    const std::string text = debug.Text();
    for (const char* line : {"Retired component type 48 \"FFT Display\" loads as built-in module ",
                             "Retired component type 178 \"GraphFFT\" loads as built-in module "}) {
      size_t count = 0;
      // Each search resumes one character past the last match, so the loop moves on and ends when
      // nothing more is found.
      for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
      EXPECT_EQ(count, static_cast<size_t>(load)) << line << "\n" << text;
    }
  }
}

TEST_F(RetiredTest, OlderFileWithBytePositionsAndNoStateOfTheFruityId) {
  std::unique_ptr<CInst> top = LoadRecord(Fixture("v114_retired"), 114, engine.AsSynth());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(ChildModule(top.get(), 0)->GetLabel(), "FLStudio");
  EXPECT_EQ(ChildModule(top.get(), 1)->GetLabel(), "x");
  EXPECT_EQ(ChildModule(top.get(), 1)->GetX(), 30);
  // The ordinary module after the retired ones shows that their older, differently laid out
  // records were read to the right length.
  EXPECT_EQ(ChildModule(top.get(), 2)->GetLabel(), "After");
}

TEST_F(RetiredTest, UnreadableStateFailsTheLoad) {
  struct Case {
    const char* fixture;
    const char* message;
  };
  const Case cases[] = {
      {"v161_retired_negative_count", "File corrupted!"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Fixture(c.fixture);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetFileVersion(161);
    try {
      // The delete matters only if the load wrongly succeeds; normally the exception leaves before
      // there is anything to free. An exception of another type is not caught here and fails the
      // test.
      delete LoadInst(ar, 161, engine.AsSynth(), nullptr);
      ADD_FAILURE() << c.fixture << " loaded";
    } catch (const CTextException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.fixture << ": " << e.what();
    }
  }
}

TEST_F(RetiredTest, StoredStateIsHandedToTheModulesComponent) {
  std::unique_ptr<CInst> top = LoadRecord(Fixture("v161_retired_handed"), 161, engine.AsSynth());
  ASSERT_NE(top, nullptr);
  struct Expected {
    const char* label;
    int type;
    std::vector<float> first, second;
  };
  // The two lists are the arrays expected on outputs 0 and 1 straight after loading, with no
  // relink run. An empty list also accepts an output that has no array.
  const Expected expected[] = {
      {"FltArray", 350, {0.5f, 1.5f}, {0.5f, 1.5f}},  // the editable array answers its list everywhere
      {"Kept", 350, {-2.0f}, {-2.0f}},
      {"FFT", 1195, {1.0f, 2.0f}, {3.0f}},
      {"iFFT", 1196, {}, {4.0f}},
      {"MagPhase", 1197, {5.0f}, {}},
      {"RealImg", 1198, {6.0f, 7.0f}, {8.0f, 9.0f}},
  };
  for (int i = 0; i < 6; ++i) {
    CInstCustom* module = ChildModule(top.get(), i);
    EXPECT_EQ(module->GetLabel(), expected[i].label);
    CInst* component = module->FindChildByTypeRecursive(expected[i].type);
    ASSERT_NE(component, nullptr) << i;
    EXPECT_EQ(ArrayAt(component, 0), expected[i].first) << i;
    EXPECT_EQ(ArrayAt(component, 1), expected[i].second) << i;
  }
  EXPECT_EQ(ChildModule(top.get(), 6)->GetLabel(), "After");
  // The resaved bytes show that the state taken over by the inner component is written back as
  // part of the module.
  EXPECT_EQ(SaveBytes(top.get()), Fixture("v161_retired_handed_resaved"));
}

}  // namespace
