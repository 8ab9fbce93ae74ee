/*
 * Loads the Phidgets library once, resolves the calls used by the components and serves as the
 * base for the per-device tables. Phidgets publishes the common table under a lock, and
 * ResolvePhidgetsCalls uses the same library handle to fill tables owned by others. Both work on
 * temporary storage first, so a failed lookup never leaves a half-filled table behind. The library
 * is not unloaded here, which keeps the addresses valid once they have been handed out.
 */
#include "io/phidgets/PhidgetsLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "io/base/DllChecks.h"
#include "io/base/VendorLibrary.h"

namespace {

// Fills the caller's table entry by entry and stops at the first missing name, so after false the
// table may be partly filled and must be thrown away; Phidgets passes a local one for that reason.
bool Resolve(void* library, PhidgetsApi& api) {
  const PhidgetsCall entries[] = {
      {"CPhidget_open", reinterpret_cast<void**>(&api.open)},
      {"CPhidget_openRemote", reinterpret_cast<void**>(&api.openRemote)},
      {"CPhidget_openRemoteIP", reinterpret_cast<void**>(&api.openRemoteIP)},
      {"CPhidget_close", reinterpret_cast<void**>(&api.close)},
      {"CPhidget_delete", reinterpret_cast<void**>(&api.deleteDevice)},
      {"CPhidget_getDeviceID", reinterpret_cast<void**>(&api.getDeviceID)},
      {"CPhidget_set_OnAttach_Handler", reinterpret_cast<void**>(&api.setOnAttach)},
      {"CPhidget_set_OnDetach_Handler", reinterpret_cast<void**>(&api.setOnDetach)},
      {"CPhidgetInterfaceKit_create", reinterpret_cast<void**>(&api.ifKitCreate)},
      {"CPhidgetInterfaceKit_set_OnSensorChange_Handler", reinterpret_cast<void**>(&api.ifKitSetOnSensorChange)},
      {"CPhidgetInterfaceKit_set_OnInputChange_Handler", reinterpret_cast<void**>(&api.ifKitSetOnInputChange)},
      {"CPhidgetInterfaceKit_setOutputState", reinterpret_cast<void**>(&api.ifKitSetOutputState)},
      {"CPhidgetInterfaceKit_setSensorChangeTrigger", reinterpret_cast<void**>(&api.ifKitSetSensorChangeTrigger)},
      {"CPhidgetTextLCD_create", reinterpret_cast<void**>(&api.lcdCreate)},
      {"CPhidgetTextLCD_setDisplayString", reinterpret_cast<void**>(&api.lcdSetDisplayString)},
      {"CPhidgetTextLCD_setDisplayCharacter", reinterpret_cast<void**>(&api.lcdSetDisplayCharacter)},
      {"CPhidgetTextLCD_setCursorOn", reinterpret_cast<void**>(&api.lcdSetCursorOn)},
      {"CPhidgetTextLCD_setCursorBlink", reinterpret_cast<void**>(&api.lcdSetCursorBlink)},
      {"CPhidgetTextLCD_setBacklight", reinterpret_cast<void**>(&api.lcdSetBacklight)},
      {"CPhidgetTextLCD_setContrast", reinterpret_cast<void**>(&api.lcdSetContrast)},
      {"CPhidgetTextLCD_setBrightness", reinterpret_cast<void**>(&api.lcdSetBrightness)},
      {"CPhidgetTextLCD_setScreen", reinterpret_cast<void**>(&api.lcdSetScreen)},
      {"CPhidgetTextLCD_setScreenSize", reinterpret_cast<void**>(&api.lcdSetScreenSize)},
  };
  for (const PhidgetsCall& e : entries) {
    *e.slot = ::dlsym(library, e.name);
    if (!*e.slot) return false;
  }
  return true;
}

// Guards the three variables below while they are set. They change once, together, and stay fixed
// afterwards, which is why ResolvePhidgetsCalls can read g_library without the lock after Phidgets
// has answered non-null.
std::mutex g_lock;
PhidgetsApi g_api{};
bool g_loaded = false;
void* g_library = nullptr;

// Adapts Phidgets to the plain yes-or-no function that the loader registration takes.
bool LoadPhidgets() { return Phidgets() != nullptr; }

}  // namespace

const PhidgetsApi* Phidgets() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_loaded) return &g_api;
  void* library = LoadVendorLibrary("libphidget21.so.0");
  if (!library) return nullptr;
  // A local table keeps g_api untouched until every name has been found.
  PhidgetsApi api{};
  if (!Resolve(library, api)) return nullptr;  // the library stays loaded, unused
  g_api = api;
  g_library = library;
  g_loaded = true;
  return &g_api;
}

// Works in two passes: all addresses are collected first and written to the slots only when none
// is missing. The caller must keep others from reading the slots meanwhile, as the device tables
// do with their own locks.
bool ResolvePhidgetsCalls(const PhidgetsCall* calls, int count) {
  // Also loads the library when this is the first request; g_library is null until this succeeds.
  if (!Phidgets()) return false;
  std::vector<void*> found(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    found[static_cast<size_t>(k)] = ::dlsym(g_library, calls[k].name);
    if (!found[static_cast<size_t>(k)]) return false;
  }
  for (int k = 0; k < count; ++k) *calls[k].slot = found[static_cast<size_t>(k)];
  return true;
}

void RegisterPhidgetsFamily() { SetDllFamilyLoader(DllCheck::Phidgets, &LoadPhidgets); }
