/*
 * Answers settings from the bound object, or from a static set of defaults while none is bound.
 */
#include "engine/core/EngineSettings.h"

namespace {

class CDefaultEngineSettings : public IEngineSettings {
 public:
  int32_t GetTriggerLimit() const override { return 1000; }
  bool GetDisplayExactFloats() const override { return false; }
  bool GetSavePositionsAsBytes() const override { return false; }
  float GetLinkCurvature() const override { return 0.5f; }
};

CDefaultEngineSettings s_defaults;
IEngineSettings* s_bound = nullptr;

}  // namespace

IEngineSettings& EngineSettings() { return s_bound ? *s_bound : s_defaults; }

// Takes no ownership: settings must outlive its binding, and passing the returned pointer back
// restores the earlier state.
IEngineSettings* SetEngineSettings(IEngineSettings* settings) {
  IEngineSettings* previous = s_bound;
  s_bound = settings;
  return previous;
}
