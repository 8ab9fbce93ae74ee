#pragma once
// A length on the sequencer's timeline with its unit: samples (at the sequencer's rate) or beats.
// Conversions take the samples per beat s; s <= 0 converts to 0.
#include <cstdint>

struct SeqLength {
  enum Unit : int32_t { kSamples = 0, kBeats = 1 };

  int32_t unit = kSamples;
  double value = 0.0;

  SeqLength() = default;
  SeqLength(int32_t u, double v) : unit(u), value(v) {}

  double GetBeats(double samplesPerBeat) const;
  double GetSamples(double samplesPerBeat) const;
  // Store in the unit kept (the unit never changes); true when the stored value changed.
  bool SetBeats(double beats, double samplesPerBeat);
  bool SetSamples(double samples, double samplesPerBeat);
};
