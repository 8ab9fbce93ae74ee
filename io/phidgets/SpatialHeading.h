#pragma once
// Tilt angles and a tilt-compensated compass heading from one spatial sample, and their running
// average over the last 20 samples. The maths keeps the system's truncated constants of pi (and
// its multiples) so that published headings stay what schematics were tuned to.
#include <cstddef>
#include <deque>

struct SpatialAngles {
  double heading;  // radians
  double tilt1, tilt2;
};

// Acceleration a and magnetic field m as the sensor's axes give them; |a| must not be 0.
SpatialAngles SpatialAnglesOf(const double a[3], const double m[3]);

class CSpatialAverage {
 public:
  // Adds a sample; a heading that jumped by more than 2 radians shifts the history by a turn first.
  void Add(const SpatialAngles& sample);
  // Degrees (the factor is 180 / 3.14159).
  float Tilt1Degrees() const { return static_cast<float>(m_tilt1 * kDegrees); }
  float Tilt2Degrees() const { return static_cast<float>(m_tilt2 * kDegrees); }
  float HeadingDegrees() const { return static_cast<float>(m_average * kDegrees); }

  static constexpr double kDegrees = 57.295827908797776;
  static constexpr size_t kWindow = 20;

 private:
  std::deque<SpatialAngles> m_history;
  double m_average = 0.0;
  double m_tilt1 = 0.0, m_tilt2 = 0.0;
};
