#pragma once
// The de-zipper: a glide toward its input signal whose length is given in milliseconds. Its
// inside is built-in module 4005: the glide, an Int edit box holding the glide length in frames,
// and the module's boundaries. The length is recomputed from the time input and the engine's
// sample rate and handed to the edit box as text; the box fires it into the glide.
#include "audio/stream/InstCustomPrimitive.h"
#include "engine/core/Listeners.h"

namespace DezipPins {
namespace In { enum : int { kSignal, kTime }; }
namespace Out { enum : int { kSignal }; }
}  // namespace DezipPins

class CInstStreamDezip : public CInstCustomPrimitive, public ISampleRateListener {
 public:
  static constexpr int kResourceId = 4005;
  static constexpr int kTypeId = 535;
  static constexpr int kEditBoxTypeId = 29;
  // Without a time (0 ms) the glide lasts this long.
  static constexpr float kDefaultMilliseconds = 40.0f;

  CInstStreamDezip(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamDezip() override;

  // Glide length in frames: t ms at r Hz rounded down to a multiple of 128 (t = 0 counts as 40).
  static int32_t GlideFrames(float milliseconds, float sampleRate);

  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnSampleRateChanged() override { UpdateGlideLength(); }

  void UpdateGlideLength();
};
