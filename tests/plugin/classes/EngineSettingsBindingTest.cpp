// The engine reads the application settings once they are bound: values saved to the settings
// store by one settings record are what a later process's engine sees.
#include <gtest/gtest.h>

#include "engine/core/EngineSettings.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "plugin/base/AppSettings.h"
#include "plugin/classes/EngineSettingsBinding.h"
#include "tests/support/ChildTest.h"

namespace {

// In a fresh process: the application's own settings record is read once per process, so one that an
// earlier test already read would not see the values saved here.
TW_CHILD_TEST(EngineSettingsBindingChild, EngineReadsTheStoredSettings) {
  SetRunMode(ERunMode::Editor);
  {
    // Another process's record (the editor's) saves changed values.
    CAppSettings editor;
    editor.m_triggerLimit = 1;
    editor.m_displayExactFloats = true;
    editor.m_savePositionsAsBytes = true;
    editor.m_linkCurvature = 0.25f;
    editor.m_animateModules = false;
    editor.m_moduleAnimationSpeed = 7;
    editor.m_forceOffAllRubyComponents = true;
    editor.m_allowSaveIoWhenRubyOff = false;
    editor.Save();
  }
  IEngineSettings& defaults = EngineSettings();
  EXPECT_FALSE(defaults.GetDisplayExactFloats());
  BindEngineSettings();
  IEngineSettings& bound = EngineSettings();
  EXPECT_EQ(bound.GetTriggerLimit(), 1);
  EXPECT_TRUE(bound.GetDisplayExactFloats());
  EXPECT_TRUE(bound.GetSavePositionsAsBytes());
  EXPECT_FLOAT_EQ(bound.GetLinkCurvature(), 0.25f);
  EXPECT_FALSE(bound.GetAnimateModules());
  EXPECT_EQ(bound.GetModuleAnimationSpeed(), 7);
  EXPECT_FALSE(bound.GetForceOnAllRubyComponents());
  EXPECT_TRUE(bound.GetForceOffAllRubyComponents());
  EXPECT_FALSE(bound.GetAllowSaveIoWhenRubyOff());
  // Later changes to the record are seen at once.
  CAppSettings::Instance().m_moduleAnimationSpeed = 2;
  EXPECT_EQ(EngineSettings().GetModuleAnimationSpeed(), 2);
  SetEngineSettings(nullptr);
}

TEST(EngineSettingsBinding, EngineReadsTheStoredSettings) {
  twtest::RunChildTest("EngineSettingsBindingChild", "EngineReadsTheStoredSettings");
}

}  // namespace
