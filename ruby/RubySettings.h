#pragma once
// The application settings that only the Ruby component reads (the interpreter switch and the
// time-out come from EngineSettings). The application copies its own settings in
// (SetRubySettings); until it does, the defaults below apply.
#include <cstdint>

struct SRubySettings {
  bool forceOnAll = false;           // "ADV Force On All Ruby Components"
  bool forceOffAll = false;          // "ADV Force Off All Ruby Components"
  bool allowSaveIoWhenOff = true;    // "Allow Save IO When Ruby Component Is Off"
};

// A copy of the current settings (safe from any thread).
SRubySettings RubySettings();
void SetRubySettings(const SRubySettings& settings);
