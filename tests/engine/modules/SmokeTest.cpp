/*
 * Checks that a CInstCustom can be built without engine or parent and reports itself as a module.
 */
#include <gtest/gtest.h>

#include "engine/InstCustom.h"

TEST(Smoke, ModuleBuilds) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(module.IsModule());
}
