/*
 * Declares a table of function pointers for the input devices, together with the handler types
 * that only they need. A component obtains the table from PhidgetsInputs, creates a device handle
 * through the matching create entry and passes that handle to the other entries of the same group.
 * Opening, closing and deleting go through the common PhidgetsApi table instead.
 */
#pragma once
// The Phidgets library's calls for the measuring and identifying devices: accelerometer, bridge,
// temperature sensor, frequency counter, encoder, GPS and RFID reader (our own declarations).
#include <cstdint>

#include "io/phidgets/PhidgetsMotionApi.h"

using PhidgetGpsPositionHandler = int (*)(PhidgetHandle, void* user, double latitude, double longitude,
                                          double altitude);
using PhidgetStatusHandler = int (*)(PhidgetHandle, void* user, int status);
using PhidgetTagHandler = int (*)(PhidgetHandle, void* user, char* tag, int protocol);

// The signatures must match the library's exactly, as the addresses are stored through void** with
// no type check. The order of the fields is free, since each is filled by name.
struct PhidgetsInputApi {
  int (*accelCreate)(PhidgetHandle*);
  // The last argument is handed back to the handler as user, so it must stay valid for as long as
  // the handler can run.
  int (*accelSetOnAccelerationChange)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  int (*accelSetAccelerationChangeTrigger)(PhidgetHandle, int, double);
  int (*bridgeCreate)(PhidgetHandle*);
  int (*bridgeSetOnBridgeData)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  // One rate for the whole device, hence no index, unlike the enable and gain calls below.
  int (*bridgeSetDataRate)(PhidgetHandle, int);
  int (*bridgeSetEnabled)(PhidgetHandle, int, int);
  // The index comes first, then the library's enumerated gain code, not the gain factor itself.
  int (*bridgeSetGain)(PhidgetHandle, int, int);
  int (*tempCreate)(PhidgetHandle*);
  int (*tempSetOnTemperatureChange)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  int (*tempSetThermocoupleType)(PhidgetHandle, int, int);
  int (*tempSetTemperatureChangeTrigger)(PhidgetHandle, int, double);
  // The ambient reading belongs to the board rather than to one thermocouple input, so it takes no
  // index.
  int (*tempGetAmbientTemperature)(PhidgetHandle, double*);
  int (*freqCreate)(PhidgetHandle*);
  // Shares the encoder handler's shape: index, time and a count for that period.
  int (*freqSetOnCount)(PhidgetHandle, PhidgetEncoderHandler, void*);
  int (*freqGetFrequency)(PhidgetHandle, int, double*);
  // The totals are 64-bit; passing the address of a 32-bit int here would let the library write
  // past it.
  int (*freqGetTotalCount)(PhidgetHandle, int, int64_t*);
  int (*freqGetTotalTime)(PhidgetHandle, int, int64_t*);
  int (*freqSetEnabled)(PhidgetHandle, int, int);
  int (*freqSetFilter)(PhidgetHandle, int, int);
  int (*freqSetTimeout)(PhidgetHandle, int, int);
  int (*freqReset)(PhidgetHandle, int);
  int (*encoderCreate)(PhidgetHandle*);
  int (*encoderSetOnPositionChange)(PhidgetHandle, PhidgetEncoderHandler, void*);
  int (*encoderSetOnInputChange)(PhidgetHandle, PhidgetIndexIntHandler, void*);
  int (*encoderGetPosition)(PhidgetHandle, int, int*);
  int (*encoderGetIndexPosition)(PhidgetHandle, int, int*);
  int (*encoderGetEncoderCount)(PhidgetHandle, int*);
  int (*encoderSetEnabled)(PhidgetHandle, int, int);
  int (*encoderSetPosition)(PhidgetHandle, int, int);
  int (*gpsCreate)(PhidgetHandle*);
  int (*gpsSetOnPositionChange)(PhidgetHandle, PhidgetGpsPositionHandler, void*);
  int (*gpsSetOnPositionFixStatusChange)(PhidgetHandle, PhidgetStatusHandler, void*);
  int (*gpsGetHeading)(PhidgetHandle, double*);
  int (*gpsGetVelocity)(PhidgetHandle, double*);
  int (*rfidCreate)(PhidgetHandle*);
  int (*rfidSetOnTag2)(PhidgetHandle, PhidgetTagHandler, void*);
  int (*rfidSetOnTagLost2)(PhidgetHandle, PhidgetTagHandler, void*);
  int (*rfidSetAntennaOn)(PhidgetHandle, int);
  int (*rfidGetAntennaOn)(PhidgetHandle, int*);
  int (*rfidSetLEDOn)(PhidgetHandle, int);
  int (*rfidSetOutputState)(PhidgetHandle, int, int);
};

// The calls once the library has loaded with all of them; null otherwise.
const PhidgetsInputApi* PhidgetsInputs();
