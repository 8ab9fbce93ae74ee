// The tests of this program load and build modules: the engine's own classes (modules, their
// boundaries, wireless links) are registered once before any test, as a program's start-up does.
#include <gtest/gtest.h>

#include "engine/synth/EnginePrimitives.h"

namespace {

class EngineClasses : public testing::Environment {
 public:
  void SetUp() override { RegisterEnginePrimitives(); }
};

[[maybe_unused]] testing::Environment* const g_engineClasses = testing::AddGlobalTestEnvironment(new EngineClasses);

}  // namespace
