#pragma once
// The application settings the engine core reads. The application's settings record answers
// through this interface once it is bound (SetEngineSettings); until then the defaults apply.
#include <cstdint>

class IEngineSettings {
 public:
  virtual ~IEngineSettings() = default;
  virtual int32_t GetTriggerLimit() const = 0;           // "Trigger Limit", default 1000
  virtual bool GetDisplayExactFloats() const = 0;        // "Display exact floats", default off
  virtual bool GetSavePositionsAsBytes() const = 0;      // "Save Positions as Bytes for conversion to V1", default off
  virtual float GetLinkCurvature() const = 0;            // "Link Curvature", default 0.5
  virtual bool GetAnimateModules() const { return true; }          // "Animate modules", default on
  virtual int32_t GetModuleAnimationSpeed() const { return 3; }    // "Module animation speed", default 3
};

// The bound settings, or an object answering the defaults. Never null.
IEngineSettings& EngineSettings();
// Binds the settings (null restores the defaults); returns the previous binding.
IEngineSettings* SetEngineSettings(IEngineSettings* settings);
