/*
 * Feeds acceleration, angular rate and magnetic field from a spatial sensor to the output pins,
 * and derives tilt and heading from averaged angles. DataHandler, called by the library, only
 * copies a sample into an event. OnSyncEvent unpacks it for TakeSample, which updates the members
 * and fires the outputs that the getters then serve. Since the callback writes no members, sample
 * state changes in event handling alone.
 */
#include "io/phidgets/InstPhidgetsSpatial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "io/base/IoPins.h"

namespace SpatialPin = PhidgetsSpatialPins;

CInstPhidgetsSpatial::CInstPhidgetsSpatial(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
// Releasing here, while the object is still of this class, lets virtual calls made on the way
// reach its overrides; in the base destructor they would resolve to the base versions.
CInstPhidgetsSpatial::~CInstPhidgetsSpatial() { ReleaseDevice(); }

void CInstPhidgetsSpatial::CreateHandle() {
  if (const PhidgetsSensorApi* s = PhidgetsSensors()) s->spatialCreate(&m_device);
}
void CInstPhidgetsSpatial::SetHandlers() {
  // The function table is used without a null test, so this may run only after CreateHandle has
  // found it and created m_device. The context passed here comes back as user in DataHandler.
  PhidgetsSensors()->spatialSetOnSpatialData(m_device, &DataHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsSpatial::UnsetHandlers() {
  PhidgetsSensors()->spatialSetOnSpatialData(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}

int CInstPhidgetsSpatial::DataHandler(PhidgetHandle, void* user, PhidgetSpatialSample** samples, int count) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // Only the first sample of a call counts.
    if (!samples || count < 1 || !samples[0]) return;
    SpatialRecord record;
    // The event is handled later, so it carries its own copy of the bytes, not the library's
    // pointer. OnSyncEvent copies sizeof(PhidgetSpatialSample) back out, so the record must be
    // exactly that size.
    std::memcpy(record.bytes, samples[0], sizeof record.bytes);
    inst->PostSyncEvent(new SyncEventSpatial(record, kSampleEvent));
  });
}

void CInstPhidgetsSpatial::OnSyncEvent(SyncEvent* event) {
  if (event->GetCode() == kSampleEvent && event->AsSpatial()) {
    PhidgetSpatialSample sample;
    std::memcpy(&sample, event->AsSpatial()->bytes, sizeof sample);
    TakeSample(sample);
    return;
  }
  CInstPhidgets::OnSyncEvent(event);
  // The base class sees the attach first; the axis counts are then read and announced on top of
  // its work.
  if (event->GetCode() != kAttachEvent) return;
  if (const PhidgetsSensorApi* s = PhidgetsSensors(); s && m_device) {
    s->spatialGetAccelerationAxisCount(m_device, &m_axes[0]);
    s->spatialGetGyroAxisCount(m_device, &m_axes[1]);
    s->spatialGetCompassAxisCount(m_device, &m_axes[2]);
  }
  const TriggerId id = NewTriggerId();
  for (int o = SpatialPin::Out::kAccelerationAxes; o <= SpatialPin::Out::kCompassAxes; ++o) FireOut(this, o, id);
}

void CInstPhidgetsSpatial::TakeSample(const PhidgetSpatialSample& sample) {
  // A sample without gravity, or with a value that is not a number, gives no angles: skipped.
  const double* values = sample.acceleration;
  // All nine values are tested before any member is written, so a rejected sample leaves no
  // half-updated state and no NaN or infinity in the average. For example, k = 4 tests
  // angularRate[1] and k = 7 tests magneticField[1].
  for (int k = 0; k < 9; ++k) {
    const double v = k < 3 ? sample.acceleration[k] : k < 6 ? sample.angularRate[k - 3] : sample.magneticField[k - 6];
    if (!std::isfinite(v)) return;
  }
  if (values[0] == 0 && values[1] == 0 && values[2] == 0) return;
  // One component of 1000 or more rejects the whole field: with {0.2, 5000, 0.1} all three old
  // field values stay, while acceleration and angular rate are still updated.
  const bool fieldValid = sample.magneticField[0] < 1000 && sample.magneticField[1] < 1000 &&
                          sample.magneticField[2] < 1000;
  for (int k = 0; k < 3; ++k) {
    m_acceleration[k] = sample.acceleration[k];
    m_angularRate[k] = sample.angularRate[k];
    if (fieldValid) m_magneticField[k] = sample.magneticField[k];
  }
  // This reads the members, not the sample, so a rejected field is replaced by the last accepted
  // one. It must come before the outputs fire, because their receivers may read the angles at
  // once.
  m_average.Add(SpatialAnglesOf(m_acceleration, m_magneticField));
  for (int o = SpatialPin::Out::kAcceleration0; o <= SpatialPin::Out::kHeading; ++o) FireOut(this, o, NewTriggerId());
}

int32_t CInstPhidgetsSpatial::R2L_GetInt(TriggerId, int o) {
  if (o >= SpatialPin::Out::kAccelerationAxes && o <= SpatialPin::Out::kCompassAxes) {
    return m_axes[o - SpatialPin::Out::kAccelerationAxes];
  }
  return 0;
}

float CInstPhidgetsSpatial::R2L_GetFloat(TriggerId, int o) {
  // Each group ends where the next begins, so the groups must stay adjacent and three pins wide,
  // or the index would run past its array.
  if (o >= SpatialPin::Out::kAcceleration0 && o < SpatialPin::Out::kAngularRate0) {
    return static_cast<float>(m_acceleration[o - SpatialPin::Out::kAcceleration0]);
  }
  if (o >= SpatialPin::Out::kAngularRate0 && o < SpatialPin::Out::kMagneticField0) {
    return static_cast<float>(m_angularRate[o - SpatialPin::Out::kAngularRate0]);
  }
  if (o >= SpatialPin::Out::kMagneticField0 && o < SpatialPin::Out::kTilt1) {
    return static_cast<float>(m_magneticField[o - SpatialPin::Out::kMagneticField0]);
  }
  if (o == SpatialPin::Out::kTilt1) return m_average.Tilt1Degrees();
  if (o == SpatialPin::Out::kTilt2) return m_average.Tilt2Degrees();
  if (o == SpatialPin::Out::kHeading) return m_average.HeadingDegrees();
  return 0.0f;
}

void CInstPhidgetsSpatial::L2R_TriggerId(TriggerId id, int i) {
  if (i != SpatialPin::In::kDataRate && i != SpatialPin::In::kZeroGyro) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  // The sensor does not wait for an attach.
  if (!GetSynth() || !CheckedApi() || !m_device) return;
  const PhidgetsSensorApi* s = PhidgetsSensors();
  if (!s) return;
  if (i == SpatialPin::In::kZeroGyro) {
    s->spatialZeroGyro(m_device);
    return;
  }
  // The nearest multiple of 8, at least 8; computed wide so that no input overflows.
  const int64_t rate = static_cast<int64_t>(static_cast<double>(InInt(this, i, id)) * 0.125 + 0.5) * 8;
  // An input of 20 gives 2.5 + 0.5 = 3 and so 24, 19 gives 16, and 0 or a negative number is
  // raised to 8. The upper bound INT32_MAX - 7 is 2147483640, itself a multiple of 8, so clamping
  // keeps the step.
  s->spatialSetDataRate(m_device, static_cast<int>(std::clamp<int64_t>(rate, 8, INT32_MAX - 7)));
}
