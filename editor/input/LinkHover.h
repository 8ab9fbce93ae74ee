#pragma once
// The clock of the link and connector hovers: seconds since the hover began, advanced by the
// window's 20 ms panel timer, and the 2-second triangle wave their glow follows.
#include <cmath>

namespace HoverPhase {

constexpr float kStep = 0.02f;
// Seconds until a readout shows; it is opaque a tenth of a second later.
constexpr float kReadoutDelay = 0.3f;

// Back by half an hour after an hour, so that the float keeps its 20 ms steps.
inline void Advance(float& phase) {
  phase += kStep;
  if (phase > 3600.0f) phase -= 1800.0f;
}

// 0 at the start, 1 after one second, 0 again after two.
inline float Pulse(float phase) { return 1.0f - std::fabs(1.0f - std::fmod(phase, 2.0f)); }

inline float ReadoutOpacity(float phase) {
  const float o = (phase - kReadoutDelay) * 10.0f;
  return o < 1.0f ? o : 1.0f;
}

}  // namespace HoverPhase
