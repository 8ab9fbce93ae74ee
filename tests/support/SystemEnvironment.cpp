// For test programs whose tests load, build or run components: the system's classes start once
// before any test, as a program's start-up starts them (the process tables, every symbol table and
// component class, the wave-table lookup of stream code and the engine settings).
#include <gtest/gtest.h>

#include "plugin/classes/SystemStart.h"

namespace {

class SystemClasses : public testing::Environment {
 public:
  void SetUp() override { StartSystem(kSystemClasses); }
};

[[maybe_unused]] testing::Environment* const g_systemClasses = testing::AddGlobalTestEnvironment(new SystemClasses);

}  // namespace
