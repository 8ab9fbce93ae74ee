/*
 * Lets the engine query the application settings through IEngineSettings. BindEngineSettings
 * installs one object that has no fields of its own; its getters look up the CAppSettings instance
 * and return the current field, apart from the code size, which comes from a static function. A
 * new engine setting therefore needs a method here and a field there.
 */
#include "plugin/classes/EngineSettingsBinding.h"

#include "engine/core/EngineSettings.h"
#include "plugin/base/AppSettings.h"

namespace {

// Answers from the settings record at each call, so a value changed there is seen at once.
class CAppEngineSettings : public IEngineSettings {
 public:
  int32_t GetTriggerLimit() const override { return App().m_triggerLimit; }
  bool GetDisplayExactFloats() const override { return App().m_displayExactFloats; }
  bool GetSavePositionsAsBytes() const override { return App().m_savePositionsAsBytes; }
  float GetLinkCurvature() const override { return App().m_linkCurvature; }
  bool GetAnimateModules() const override { return App().m_animateModules; }
  int32_t GetModuleAnimationSpeed() const override { return App().m_moduleAnimationSpeed; }
  bool GetAutoCloseProperties() const override { return App().m_autoCloseProperties; }
  bool GetLinksOnTop() const override { return App().m_linksOnTop; }
  int32_t GetNavigatorUpdates() const override { return App().m_navigatorUpdates; }
  float GetDefaultZoom() const override { return App().m_defaultZoom; }
  int32_t GetAutoLinkProximity() const override { return App().m_autoLinkProximity; }
  bool GetRubyInterpreterOn() const override { return App().m_rubyInterpreterOn; }
  int32_t GetRubyTimeout() const override { return App().m_rubyTimeout; }
  bool GetForceOnAllRubyComponents() const override { return App().m_forceOnAllRubyComponents; }
  bool GetForceOffAllRubyComponents() const override { return App().m_forceOffAllRubyComponents; }
  bool GetAllowSaveIoWhenRubyOff() const override { return App().m_allowSaveIoWhenRubyOff; }
  CString GetBrackenbox() const override { return App().m_brackenbox; }
  // The one method that changes the record. It goes to Instance() directly because App() returns a
  // const reference.
  void SetBrackenbox(const CString& name) override { CAppSettings::Instance().m_brackenbox = name; }
  bool GetCompileAsYouType() const override { return App().m_compileAsYouType; }
  int32_t GetMaxCodeSize() const override {
    // Zero or a negative number counts as no usable size and gives 500000; a stored 200000 is
    // returned as it is.
    const int32_t size = CAppSettings::GetLastMaxCodeSize();
    return size > 0 ? size : 500000;
  }

 private:
  static const CAppSettings& App() { return CAppSettings::Instance(); }
};

}  // namespace

void BindEngineSettings() {
  // A static object, since the engine is given its address; binding again passes the same one.
  static CAppEngineSettings settings;
  SetEngineSettings(&settings);
}
