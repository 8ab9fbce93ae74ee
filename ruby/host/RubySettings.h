#pragma once
// The application settings that only the Ruby component reads (the interpreter switch and the
// time-out are read from EngineSettings directly). They come from the bound engine settings
// unless a caller set its own (SetRubySettings).
#include <cstdint>

struct SRubySettings {
  bool forceOnAll = false;           // "ADV Force On All Ruby Components"
  bool forceOffAll = false;          // "ADV Force Off All Ruby Components"
  bool allowSaveIoWhenOff = true;    // "Allow Save IO When Ruby Component Is Off"
};

// A copy of the current settings (safe from any thread).
SRubySettings RubySettings();
// Replaces the engine settings' answers with these until called again.
void SetRubySettings(const SRubySettings& settings);
