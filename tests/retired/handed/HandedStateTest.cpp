// Retired types whose replacement module hands the old stored state to one of its components. The
// library's own built-in modules for them are not part of this build, so this program defines the
// resource lookup itself (the library's lookup is then not linked in) and serves modules built here
// around a stand-in of the float array component.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/Symbols303To1199.h"
#include "retired/InstDeprecated.h"
#include "engine/modules/InstCustom.h"
#include "engine/panels/ModulePrimitives.h"
#include "engine/modules/SchematicContents.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "resources/EmbeddedResources.h"
#include "tests/engine/modules/FakeEngine.h"
#include "tests/engine/modules/ModuleTestKit.h"

namespace {

std::map<unsigned, std::vector<uint8_t>>& Resources() {
  static std::map<unsigned, std::vector<uint8_t>> resources;
  return resources;
}

}  // namespace

bool FindEmbeddedResource(const char* type, unsigned id, EmbeddedResource* resource) {
  auto it = Resources().find(id);
  if (std::string(type) != "MODULE" || it == Resources().end()) return false;
  *resource = EmbeddedResource{it->second.data(), it->second.size()};
  return true;
}

namespace {

// Stand-in of the float array component: its state is an int32 count and that many floats.
class FloatArrayStandIn : public CInst {
 public:
  FloatArrayStandIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
  void LoadState(CArchive& ar, int) override {
    int32_t count = 0;
    ar >> count;
    values.assign(static_cast<size_t>(count), 0.0f);
    for (float& v : values) ar >> v;
  }
  void SaveState(CArchive& ar) override {
    ar << static_cast<int32_t>(values.size());
    for (float v : values) ar << v;
  }
  std::vector<float> values;
};

// A MODULE resource holding the module: size - 6, version, then the module record (type 1, body).
void ServeModule(unsigned id, CInstCustom* module) {
  const std::vector<uint8_t> record = SaveBytes(module);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << static_cast<uint32_t>(record.size()) << static_cast<uint16_t>(161);
    ar.Close();
  }
  std::vector<uint8_t> bytes = file.Bytes();
  bytes.insert(bytes.end(), record.begin(), record.end());
  Resources()[id] = bytes;
}

class HandedStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunMode(ERunMode::Vst2Plugin);
    RegisterUpperPrimitiveSymbols();
    GetPrimitiveFactoryTable()->Clear();
    RegisterModulePrimitives();
    RegisterRetiredPrimitives();
    GetPrimitiveFactoryTable()->RegisterId(350, "CInstFloatArray", &MakePrimitive<FloatArrayStandIn>);

    // "FltArray" (87): the float array sits in a sub-module after another component.
    CInstCustom withArray(1, nullptr, nullptr, 0, 0);
    withArray.SetLabel("FltArray");
    withArray.GetContents()->AddChild(new CInstCustom(1, nullptr, &withArray, 2, 2));
    auto* inner = new CInstCustom(1, nullptr, &withArray, 8, 2);
    withArray.GetContents()->AddChild(inner);
    inner->GetContents()->AddChild(new FloatArrayStandIn(350, nullptr, inner, 4, 4));
    ServeModule(4580, &withArray);
    // "Array" (182): a module without the component that must read the state.
    CInstCustom without(1, nullptr, nullptr, 0, 0);
    without.SetLabel("Array");
    ServeModule(4581, &without);
  }
  void TearDown() override {
    GetPrimitiveFactoryTable()->Clear();
    Resources().clear();
  }

  FakeEngine engine;
};

// Component record of a retired id at version 161: position, label, then the float array state,
// then a 32-bit marker standing for the next record.
std::vector<uint8_t> StoredRecord(int retiredId, const char* label, std::vector<float> values) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << static_cast<uint16_t>(retiredId) << int16_t(12) << int16_t(34) << CString(label);
    ar << static_cast<int32_t>(values.size());
    for (float v : values) ar << v;
    ar << int32_t(0x5EC0D);
    ar.Close();
  }
  return file.Bytes();
}

TEST_F(HandedStateTest, FirstComponentOfTheTypeReadsTheOldState) {
  const std::vector<uint8_t> bytes = StoredRecord(87, "", {0.5f, 1.5f, -2.0f});
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  std::unique_ptr<CInst> inst(LoadInst(ar, 161, engine.AsSynth(), nullptr));
  ASSERT_NE(inst, nullptr);
  auto* module = static_cast<CInstDeprecated*>(inst.get());
  EXPECT_EQ(module->GetLabel(), "FltArray");
  EXPECT_EQ(module->GetX(), 12);
  auto* reader = static_cast<FloatArrayStandIn*>(module->FindChildByTypeRecursive(350));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->values, (std::vector<float>{0.5f, 1.5f, -2.0f}));
  int32_t next = 0;
  ar >> next;
  EXPECT_EQ(next, 0x5EC0D);
}

TEST_F(HandedStateTest, WithoutThatComponentTheLoadFailsInsteadOfMisreading) {
  const std::vector<uint8_t> bytes = StoredRecord(182, "Mine", {1.0f});
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  try {
    delete LoadInst(ar, 161, engine.AsSynth(), nullptr);
    ADD_FAILURE() << "loaded";
  } catch (const CTextException& e) {
    EXPECT_STREQ(e.what(), "File corrupted!");
  }
}

}  // namespace
