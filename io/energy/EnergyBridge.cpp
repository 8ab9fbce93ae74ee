/*
 * Keeps a maker function through which each MakeEnergyBridge call gets a bridge that its caller
 * owns; the Owl check asks only whether a maker is set.
 */
#include "io/energy/EnergyBridge.h"

#include <atomic>

#include "io/base/DllChecks.h"

namespace {

std::atomic<EnergyBridgeMaker> g_maker{nullptr};

bool EnergyBridgeInstalled() { return g_maker.load() != nullptr; }

}  // namespace

EnergyBridgeMaker SetEnergyBridgeMaker(EnergyBridgeMaker maker) { return g_maker.exchange(maker); }

std::unique_ptr<IEnergyBridge> MakeEnergyBridge() {
  const EnergyBridgeMaker maker = g_maker.load();
  return maker ? maker() : nullptr;
}

void RegisterEnergyFamily() { SetDllFamilyLoader(DllCheck::Owl, &EnergyBridgeInstalled); }
