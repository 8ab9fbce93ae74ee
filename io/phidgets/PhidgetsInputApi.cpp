/*
 * Looks up the library's calls for the measuring and identifying devices on first use and keeps
 * them in one table for the life of the process. The names and their destinations go to
 * ResolvePhidgetsCalls, which loads the library if needed and fills the table completely or not at
 * all. Callers get a pointer to the shared table, or null, and must test it before making a call.
 */
#include "io/phidgets/PhidgetsInputApi.h"

#include <mutex>

// Until the lookup succeeds, each call tries again from the start, so a library that becomes
// available later is still picked up. After that the same pointer is returned each time and the
// table is no longer written, so callers may keep the pointer and read through it without the
// lock.
const PhidgetsInputApi* PhidgetsInputs() {
  static std::mutex lock;
  static PhidgetsInputApi api{};
  static bool resolved = false;
  // Held through the whole lookup, so two threads asking at once cannot both fill the table. The
  // library's own lock is taken inside this one, by way of ResolvePhidgetsCalls; code that runs
  // under that other lock must not call back here, or the two could block each other.
  std::lock_guard<std::mutex> hold(lock);
  if (resolved) return &api;
  // Pairs each exported name with the address of its field. The cast hides the field's type, so
  // the compiler cannot notice a name paired with the wrong field or a signature that differs from
  // the library's. A field added to PhidgetsInputApi needs a row here, otherwise it stays null
  // even though the lookup succeeds.
  const PhidgetsCall calls[] = {
      {"CPhidgetAccelerometer_create", reinterpret_cast<void**>(&api.accelCreate)},
      {"CPhidgetAccelerometer_set_OnAccelerationChange_Handler", reinterpret_cast<void**>(&api.accelSetOnAccelerationChange)},
      {"CPhidgetAccelerometer_setAccelerationChangeTrigger", reinterpret_cast<void**>(&api.accelSetAccelerationChangeTrigger)},
      {"CPhidgetBridge_create", reinterpret_cast<void**>(&api.bridgeCreate)},
      {"CPhidgetBridge_set_OnBridgeData_Handler", reinterpret_cast<void**>(&api.bridgeSetOnBridgeData)},
      {"CPhidgetBridge_setDataRate", reinterpret_cast<void**>(&api.bridgeSetDataRate)},
      {"CPhidgetBridge_setEnabled", reinterpret_cast<void**>(&api.bridgeSetEnabled)},
      {"CPhidgetBridge_setGain", reinterpret_cast<void**>(&api.bridgeSetGain)},
      {"CPhidgetTemperatureSensor_create", reinterpret_cast<void**>(&api.tempCreate)},
      {"CPhidgetTemperatureSensor_set_OnTemperatureChange_Handler", reinterpret_cast<void**>(&api.tempSetOnTemperatureChange)},
      {"CPhidgetTemperatureSensor_setThermocoupleType", reinterpret_cast<void**>(&api.tempSetThermocoupleType)},
      {"CPhidgetTemperatureSensor_setTemperatureChangeTrigger", reinterpret_cast<void**>(&api.tempSetTemperatureChangeTrigger)},
      {"CPhidgetTemperatureSensor_getAmbientTemperature", reinterpret_cast<void**>(&api.tempGetAmbientTemperature)},
      {"CPhidgetFrequencyCounter_create", reinterpret_cast<void**>(&api.freqCreate)},
      {"CPhidgetFrequencyCounter_set_OnCount_Handler", reinterpret_cast<void**>(&api.freqSetOnCount)},
      {"CPhidgetFrequencyCounter_getFrequency", reinterpret_cast<void**>(&api.freqGetFrequency)},
      {"CPhidgetFrequencyCounter_getTotalCount", reinterpret_cast<void**>(&api.freqGetTotalCount)},
      {"CPhidgetFrequencyCounter_getTotalTime", reinterpret_cast<void**>(&api.freqGetTotalTime)},
      {"CPhidgetFrequencyCounter_setEnabled", reinterpret_cast<void**>(&api.freqSetEnabled)},
      {"CPhidgetFrequencyCounter_setFilter", reinterpret_cast<void**>(&api.freqSetFilter)},
      {"CPhidgetFrequencyCounter_setTimeout", reinterpret_cast<void**>(&api.freqSetTimeout)},
      {"CPhidgetFrequencyCounter_reset", reinterpret_cast<void**>(&api.freqReset)},
      {"CPhidgetEncoder_create", reinterpret_cast<void**>(&api.encoderCreate)},
      {"CPhidgetEncoder_set_OnPositionChange_Handler", reinterpret_cast<void**>(&api.encoderSetOnPositionChange)},
      {"CPhidgetEncoder_set_OnInputChange_Handler", reinterpret_cast<void**>(&api.encoderSetOnInputChange)},
      {"CPhidgetEncoder_getPosition", reinterpret_cast<void**>(&api.encoderGetPosition)},
      {"CPhidgetEncoder_getIndexPosition", reinterpret_cast<void**>(&api.encoderGetIndexPosition)},
      {"CPhidgetEncoder_getEncoderCount", reinterpret_cast<void**>(&api.encoderGetEncoderCount)},
      {"CPhidgetEncoder_setEnabled", reinterpret_cast<void**>(&api.encoderSetEnabled)},
      {"CPhidgetEncoder_setPosition", reinterpret_cast<void**>(&api.encoderSetPosition)},
      {"CPhidgetGPS_create", reinterpret_cast<void**>(&api.gpsCreate)},
      {"CPhidgetGPS_set_OnPositionChange_Handler", reinterpret_cast<void**>(&api.gpsSetOnPositionChange)},
      {"CPhidgetGPS_set_OnPositionFixStatusChange_Handler", reinterpret_cast<void**>(&api.gpsSetOnPositionFixStatusChange)},
      {"CPhidgetGPS_getHeading", reinterpret_cast<void**>(&api.gpsGetHeading)},
      {"CPhidgetGPS_getVelocity", reinterpret_cast<void**>(&api.gpsGetVelocity)},
      {"CPhidgetRFID_create", reinterpret_cast<void**>(&api.rfidCreate)},
      {"CPhidgetRFID_set_OnTag2_Handler", reinterpret_cast<void**>(&api.rfidSetOnTag2)},
      {"CPhidgetRFID_set_OnTagLost2_Handler", reinterpret_cast<void**>(&api.rfidSetOnTagLost2)},
      {"CPhidgetRFID_setAntennaOn", reinterpret_cast<void**>(&api.rfidSetAntennaOn)},
      {"CPhidgetRFID_getAntennaOn", reinterpret_cast<void**>(&api.rfidGetAntennaOn)},
      {"CPhidgetRFID_setLEDOn", reinterpret_cast<void**>(&api.rfidSetLEDOn)},
      {"CPhidgetRFID_setOutputState", reinterpret_cast<void**>(&api.rfidSetOutputState)},
  };
  // The count comes from the array itself, so rows can be added without changing a number. One
  // name that the library lacks makes the whole result false, which denies all these device kinds
  // to callers, not just the one concerned.
  resolved = ResolvePhidgetsCalls(calls, static_cast<int>(sizeof calls / sizeof calls[0]));
  return resolved ? &api : nullptr;
}
