/*
 * Converts a length between samples and beats, and scales by the samples per beat only where the
 * requested unit differs from the stored one.
 */
#include "audio/sequencer/SeqLength.h"

double SeqLength::GetBeats(double s) const {
  if (unit == kBeats) return value;
  return s <= 0.0 ? 0.0 : value / s;
}

double SeqLength::GetSamples(double s) const {
  if (unit == kSamples) return value;
  return s <= 0.0 ? 0.0 : value * s;
}

bool SeqLength::SetBeats(double beats, double s) {
  // At 24000 samples per beat, 2 beats stored in samples become 48000.
  const double stored = unit == kBeats ? beats : (s <= 0.0 ? 0.0 : beats * s);
  const bool changed = stored != value;
  value = stored;
  return changed;
}

bool SeqLength::SetSamples(double samples, double s) {
  const double stored = unit == kSamples ? samples : (s <= 0.0 ? 0.0 : samples / s);
  const bool changed = stored != value;
  value = stored;
  return changed;
}
