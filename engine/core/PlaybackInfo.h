#pragma once
// Process-wide playback information from the host: tempo, play position, bar start, time
// signature, offline rendering and play state, each kept as a double and as a float (the two
// booleans as all-bits masks), with a changed flag and a listener list per kind. The last
// instance to fetch time information sets it; a setter given the value the table holds writes
// nothing. One lock guards flags and lists and orders the setters; the values are atomic cells,
// which generated code reads. Listeners are called outside the lock. The play position that an
// engine's streams read and its blocks move is that engine's own (CRuntimeContext); the position
// here is for callers outside the engines.
#include <cstdint>

#include "engine/core/TriggerId.h"

class CMutex;
class IEngineServices;

enum PlaybackInfoKind : int {
  kPlaybackTempo = 0,
  kPlaybackUnused1 = 1,
  kPlaybackPpqPosition = 2,
  kPlaybackBarStart = 3,
  kPlaybackTimeSigNumerator = 4,
  kPlaybackTimeSigDenominator = 5,
  kPlaybackOffline = 6,
  kPlaybackPlaying = 7,
  kPlaybackKindCount = 8,
};

class IPlaybackInfoListener {
 public:
  virtual ~IPlaybackInfoListener() = default;
  // The engine of the listener's component; null when it has none.
  virtual IEngineServices* GetPlaybackEngine() = 0;
  virtual void OnPlaybackInfoChanged(int kind, TriggerId id) = 0;
};

void SetPlaybackTempo(double value);
void SetPlaybackPpqPosition(double value);
void SetPlaybackBarStart(double value);
void SetPlaybackTimeSigNumerator(double value);
void SetPlaybackTimeSigDenominator(double value);
void SetPlaybackOffline(bool value);
void SetPlaybackPlaying(bool value);
void AdvancePlaybackPosition(double delta);

double GetPlaybackValue(int kind);
// Addresses of a kind's double and float copies, stable for the life of the process, for
// generated code that reads them every frame; null for a kind out of range.
const double* GetPlaybackValueAddress(int kind);
const float* GetPlaybackFloatAddress(int kind);
float GetPlaybackFloat(int kind);
bool IsPlaybackChanged(int kind);

void AddPlaybackInfoListener(int kind, IPlaybackInfoListener* listener);
void RemovePlaybackInfoListener(int kind, IPlaybackInfoListener* listener);
// Calls the listeners of every kind changed since they were last told; one trigger id per run,
// drawn from the first listener that has an engine (listeners before it without an engine are
// skipped). With an engine's audio lock (held by the caller), only the listeners of that engine:
// a block tells its own engine's components, never another engine's. engineSeen (the engine's,
// under its audio lock; start it at UINT64_MAX) keeps the count of changes its listeners were
// told of: with nothing changed since, the call returns at once, without the lock.
void NotifyPlaybackInfoListeners(CMutex* engineAudioLock = nullptr, uint64_t* engineSeen = nullptr);

// Back to the start values (tests).
void ResetPlaybackInfo();
