/*
 * Declares the spatial component on top of the common Phidgets base class. Its device hooks create
 * the handle and set or unset the handlers, and a static handler receives batches of samples. The
 * members hold axis counts, three values per measured quantity and a running average for the tilts
 * and heading.
 */
#pragma once
// The Phidgets spatial sensor: acceleration, angular rate and magnetic field, two tilt angles and
// a tilt-compensated compass heading averaged over the last samples.
#include "io/phidgets/InstPhidgets.h"
#include "io/phidgets/PhidgetsSensorApi.h"
#include "io/phidgets/SpatialHeading.h"

namespace PhidgetsSpatialPins {
namespace In { enum : int { kDataRate = 2, kZeroGyro }; }
namespace Out {
// Each group of three axes takes consecutive pins: acceleration 4 to 6, angular rate 7 to 9,
// magnetic field 10 to 12, so the tilts are 13 and 14 and the heading 15.
enum : int { kAccelerationAxes = 1, kGyroAxes, kCompassAxes, kAcceleration0, kAngularRate0 = kAcceleration0 + 3,
             kMagneticField0 = kAngularRate0 + 3, kTilt1 = kMagneticField0 + 3, kTilt2, kHeading };
}
}  // namespace PhidgetsSpatialPins

class CInstPhidgetsSpatial : public CInstPhidgets {
 public:
  enum : int { kSampleEvent = 4 };

  CInstPhidgetsSpatial(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsSpatial() override;
  void OnSyncEvent(SyncEvent* event) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 51 || id == 127; }

 private:
  // Static because the library takes a plain function pointer; the signature must stay that of
  // PhidgetSpatialHandler. samples is an array of count pointers, not of records.
  static int DataHandler(PhidgetHandle, void* user, PhidgetSpatialSample** samples, int count);
  void TakeSample(const PhidgetSpatialSample& sample);

  int32_t m_axes[3] = {};
  double m_acceleration[3] = {}, m_angularRate[3] = {}, m_magneticField[3] = {};
  CSpatialAverage m_average;
};
