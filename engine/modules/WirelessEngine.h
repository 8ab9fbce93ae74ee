#pragma once
// What wireless outputs need of their engine: its list of wireless outputs, which the engine walks
// to recompute every output's receivers after structural changes and to resolve the stored receiver
// paths after a load. The engine implements this interface on the object behind IEngineServices;
// GetWirelessEngine finds it there (null without an engine or when the engine does not offer it).
#include <vector>

#include "engine/modules/InstWirelessOut.h"
#include "engine/core/ProtocolTypes.h"

class IWirelessEngine {
 public:
  virtual ~IWirelessEngine() = default;
  // Adding an output already listed does nothing.
  virtual void AddWirelessOutput(CInstWirelessOut* output) = 0;
  virtual void RemoveWirelessOutput(CInstWirelessOut* output) = 0;
};

IWirelessEngine* GetWirelessEngine(CSynth* synth);

// The engine's passes over its registered outputs (any container of CInstWirelessOut*).
// UpdateReceivers on each: after structural changes, under the audio lock.
template <class Outputs>
void UpdateAllWirelessReceivers(const Outputs& outputs);
// ResolveStoredPaths on each: once the whole schematic is loaded.
template <class Outputs>
void ResolveAllWirelessPaths(const Outputs& outputs);
// DetachAllReceivers on each: while the engine closes.
template <class Outputs>
void DetachAllWirelessReceivers(const Outputs& outputs);

// The passes walk a copy, so that an output leaving the list meanwhile does not disturb the walk.
template <class Outputs>
void UpdateAllWirelessReceivers(const Outputs& outputs) {
  const std::vector<CInstWirelessOut*> copy(outputs.begin(), outputs.end());
  for (CInstWirelessOut* output : copy) output->UpdateReceivers();
}

template <class Outputs>
void ResolveAllWirelessPaths(const Outputs& outputs) {
  const std::vector<CInstWirelessOut*> copy(outputs.begin(), outputs.end());
  for (CInstWirelessOut* output : copy) output->ResolveStoredPaths();
}

template <class Outputs>
void DetachAllWirelessReceivers(const Outputs& outputs) {
  const std::vector<CInstWirelessOut*> copy(outputs.begin(), outputs.end());
  for (CInstWirelessOut* output : copy) output->DetachAllReceivers();
}
