#pragma once
// Offers one of six application values on a Float output, picked in a list drawn in its body:
// the default zoom level, the engine's sample rate and the running ASIO driver's buffer sizes.
// It only reads them. Choosing an option (a click, or the stored choice while loading) fires
// output 0.
#include <cstdint>

#include "engine/panels/InstOptionSelector.h"

namespace XSettingsPins {
namespace Out { enum : int { kValue }; }
}  // namespace XSettingsPins

class CInstXSettings : public CInstOptionSelector {
 public:
  static constexpr int kTypeId = 167;
  enum Option : int32_t {
    kDefaultZoom = 0,
    kSampleRate = 1,
    kAsioPreferredSize = 2,
    kAsioMinSize = 3,
    kAsioMaxSize = 4,
    kAsioGranularity = 5,
  };
  static constexpr float kDefaultZoomLevel = 8.0f;

  CInstXSettings(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void Select(int32_t position, int notify) override;
  CString GetNoOptionsText() override;
  float GetRowsHeight() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

 private:
  // The chosen option's value now; 0 with none chosen.
  double CurrentValue();
};
