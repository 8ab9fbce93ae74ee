/*
 * Holds the one installed driver pointer, null by default, and registers a check that passes
 * exactly while that pointer is set.
 */
#include "io/daq/LabJackUD.h"

#include <atomic>

#include "io/base/DllChecks.h"

namespace {
std::atomic<ILabJackUD*> g_driver{nullptr};
bool LabJackDriverPresent() { return g_driver.load() != nullptr; }
}  // namespace

ILabJackUD* LabJackDriver() { return g_driver.load(); }

ILabJackUD* SetLabJackDriver(ILabJackUD* driver) { return g_driver.exchange(driver); }

void RegisterLabJackFamily() { SetDllFamilyLoader(DllCheck::LabJack, &LabJackDriverPresent); }
