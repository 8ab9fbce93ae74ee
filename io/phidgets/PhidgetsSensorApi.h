#pragma once
// The Phidgets library's calls for the infra-red receiver and transmitter and the spatial sensor
// (our own declarations of the library's records and calls).
#include <cstdint>

#include "io/phidgets/PhidgetsLibrary.h"

// The library's description of a learned infra-red code, fields in the library's order.
struct PhidgetIrCodeInfo {
  int32_t timing[11];  // bit count, encoding, length, gap, trail, header, one and zero pulse pairs
  int32_t repeat[26];  // ends at the first 0
  int32_t minRepeat;
  uint8_t toggleMask[16];
  int32_t carrierFrequency;
  int32_t dutyCycle;
};

// One sample of the spatial sensor: acceleration, angular rate, magnetic field, time stamp.
struct PhidgetSpatialSample {
  double acceleration[3];
  double angularRate[3];
  double magneticField[3];
  int32_t seconds, microseconds;
};
static_assert(sizeof(PhidgetSpatialSample) == 80, "the library's sample record");

using PhidgetIrCodeHandler = int (*)(PhidgetHandle, void* user, unsigned char* data, int length, int bitCount,
                                     int repeat);
using PhidgetIrLearnHandler = int (*)(PhidgetHandle, void* user, unsigned char* data, int length,
                                      PhidgetIrCodeInfo* info);
using PhidgetSpatialHandler = int (*)(PhidgetHandle, void* user, PhidgetSpatialSample** samples, int count);

struct PhidgetsSensorApi {
  int (*irCreate)(PhidgetHandle*);
  int (*irSetOnCode)(PhidgetHandle, PhidgetIrCodeHandler, void*);
  int (*irSetOnLearn)(PhidgetHandle, PhidgetIrLearnHandler, void*);
  int (*irTransmit)(PhidgetHandle, unsigned char* data, PhidgetIrCodeInfo* info);
  int (*spatialCreate)(PhidgetHandle*);
  int (*spatialSetOnSpatialData)(PhidgetHandle, PhidgetSpatialHandler, void*);
  int (*spatialSetDataRate)(PhidgetHandle, int ms);
  int (*spatialZeroGyro)(PhidgetHandle);
  int (*spatialGetAccelerationAxisCount)(PhidgetHandle, int*);
  int (*spatialGetGyroAxisCount)(PhidgetHandle, int*);
  int (*spatialGetCompassAxisCount)(PhidgetHandle, int*);
};

// The calls once the library has loaded with all of them; null otherwise.
const PhidgetsSensorApi* PhidgetsSensors();
