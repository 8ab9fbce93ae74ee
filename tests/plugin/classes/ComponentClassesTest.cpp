// The composition root: every factory row whose class is in this build creates that very class
// under the row's created-as id; the rows still unbuilt are listed, not hidden.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "asm/code/AsmServices.h"
#include "asm/run/WaveTables.h"
#include "catalogue/PrimitiveFactory.h"
#include "retired/InstPlaceholder.h"
#include "engine/component/Inst.h"
#include "plugin/classes/ComponentClasses.h"
#include "plugin/classes/SystemStart.h"

namespace {

std::string ClassNameOf(const CInst& inst) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(inst).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(inst).name();
  std::free(demangled);
  return name;
}

TEST(ComponentClasses, EveryBuiltRowCreatesItsClassAndTheRestAreListed) {
  RegisterComponentClasses();
  RegisterComponentClasses();  // a second call changes nothing
  const CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  int count = 0;
  const PrimitiveFactoryRow* rows = GetPrimitiveFactoryRows(&count);
  ASSERT_GT(count, 0);
  int built = 0;
  std::map<int, std::string> unbuiltBySubsystem;
  for (int i = 0; i < count; ++i) {
    const PrimitiveFactoryRow& row = rows[i];
    if (!table->HasClass(row.id)) {
      unbuiltBySubsystem[static_cast<int>(row.subsystem)] += " " + std::to_string(row.id);
      continue;
    }
    ++built;
    std::unique_ptr<CInst> inst(CreatePrimitive(row.id, nullptr, nullptr, 0, 0));
    ASSERT_NE(inst, nullptr) << "id " << row.id;
    EXPECT_EQ(dynamic_cast<CInstPlaceholder*>(inst.get()), nullptr) << "id " << row.id;
    EXPECT_EQ(ClassNameOf(*inst), row.className) << "id " << row.id;
    // The older String edit boxes are created as themselves and keep the String box's id.
    const int kept = row.createdAs >= 117 && row.createdAs <= 119 ? 88 : row.createdAs;
    EXPECT_EQ(inst->GetTypeId(), kept) << "id " << row.id;
  }
  EXPECT_GT(built, 0);
  std::printf("factory rows: %d, with their class built: %d\n", count, built);
  for (const auto& [subsystem, ids] : unbuiltBySubsystem)
    std::printf("not built yet, subsystem %d:%s\n", subsystem, ids.c_str());
}

// Any program started with the classes can run stream code that reads the wave tables.
TEST(ComponentClasses, StartWithClassesGivesStreamCodeTheWaveTables) {
  StartSystem(kSystemClasses);
  StartSystem(kSystemClasses);  // a second start changes nothing
  for (const char* name : {"sine", "cosine", "sawtooth"}) {
    EXPECT_NE(AsmWaveTableAddress(name), 0u) << name;
    EXPECT_EQ(AsmWaveTableAddress(name), reinterpret_cast<uintptr_t>(GetWaveTable(name))) << name;
  }
}

}  // namespace
