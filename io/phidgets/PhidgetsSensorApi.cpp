/*
 * Resolves the infra-red and spatial calls on first use into one shared table. A mutex covers the
 * lookup, and the table is given out only when every call was found; otherwise the result is null
 * and the next request tries again.
 */
#include "io/phidgets/PhidgetsSensorApi.h"

#include <mutex>

const PhidgetsSensorApi* PhidgetsSensors() {
  static std::mutex lock;
  static PhidgetsSensorApi api{};
  static bool resolved = false;
  std::lock_guard<std::mutex> hold(lock);
  if (resolved) return &api;
  // The casts remove type checking, so each name must stand beside the field that has its
  // signature. A new field in PhidgetsSensorApi needs a row here or stays null.
  const PhidgetsCall calls[] = {
      {"CPhidgetIR_create", reinterpret_cast<void**>(&api.irCreate)},
      {"CPhidgetIR_set_OnCode_Handler", reinterpret_cast<void**>(&api.irSetOnCode)},
      {"CPhidgetIR_set_OnLearn_Handler", reinterpret_cast<void**>(&api.irSetOnLearn)},
      {"CPhidgetIR_Transmit", reinterpret_cast<void**>(&api.irTransmit)},
      {"CPhidgetSpatial_create", reinterpret_cast<void**>(&api.spatialCreate)},
      {"CPhidgetSpatial_set_OnSpatialData_Handler", reinterpret_cast<void**>(&api.spatialSetOnSpatialData)},
      {"CPhidgetSpatial_setDataRate", reinterpret_cast<void**>(&api.spatialSetDataRate)},
      {"CPhidgetSpatial_zeroGyro", reinterpret_cast<void**>(&api.spatialZeroGyro)},
      {"CPhidgetSpatial_getAccelerationAxisCount", reinterpret_cast<void**>(&api.spatialGetAccelerationAxisCount)},
      {"CPhidgetSpatial_getGyroAxisCount", reinterpret_cast<void**>(&api.spatialGetGyroAxisCount)},
      {"CPhidgetSpatial_getCompassAxisCount", reinterpret_cast<void**>(&api.spatialGetCompassAxisCount)},
  };
  resolved = ResolvePhidgetsCalls(calls, static_cast<int>(sizeof calls / sizeof calls[0]));
  return resolved ? &api : nullptr;
}
