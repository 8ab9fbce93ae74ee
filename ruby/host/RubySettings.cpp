/*
 * Answers the settings from the override once one has been set, and otherwise by asking the engine
 * settings afresh on each call.
 */
#include "ruby/host/RubySettings.h"

#include <mutex>
#include <optional>

#include "engine/core/EngineSettings.h"

namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}

std::optional<SRubySettings>& Override() {
  static std::optional<SRubySettings> settings;
  return settings;
}

}  // namespace

SRubySettings RubySettings() {
  {
    // The lock covers only the override and is released before the engine settings are asked, so
    // their getters run outside it.
    std::lock_guard<std::mutex> guard(SettingsLock());
    if (Override()) return *Override();
  }
  const IEngineSettings& engine = EngineSettings();
  SRubySettings settings;
  settings.forceOnAll = engine.GetForceOnAllRubyComponents();
  settings.forceOffAll = engine.GetForceOffAllRubyComponents();
  settings.allowSaveIoWhenOff = engine.GetAllowSaveIoWhenRubyOff();
  return settings;
}

void SetRubySettings(const SRubySettings& settings) {
  std::lock_guard<std::mutex> guard(SettingsLock());
  Override() = settings;
}
