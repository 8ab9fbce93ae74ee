/*
 * Keeps one settings record for the process behind a mutex; readers get a whole copy and writers
 * replace it in one step.
 */
#include "ruby/RubySettings.h"

#include <mutex>

namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}

SRubySettings& Current() {
  static SRubySettings settings;
  return settings;
}

}  // namespace

SRubySettings RubySettings() {
  std::lock_guard<std::mutex> guard(SettingsLock());
  return Current();
}

void SetRubySettings(const SRubySettings& settings) {
  std::lock_guard<std::mutex> guard(SettingsLock());
  Current() = settings;
}
