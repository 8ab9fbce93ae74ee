/*
 * Turns one acceleration and magnetic sample into a heading and two tilts, then smooths them.
 * SpatialAnglesOf derives the tilts from gravity, rotates the field by them and takes the heading
 * from its horizontal part. CSpatialAverage averages the results, moving old headings by a turn
 * where the circle wraps.
 */
#include "io/phidgets/SpatialHeading.h"

#include <cmath>

namespace {

// The other three are exact multiples of this shortened value, and kDegrees divides by it too, so
// a full turn still gives 360 degrees. Change them together or not at all.
constexpr double kPi = 3.14159;
constexpr double kTwoPi = 6.28318;
constexpr double kHalfPi = 1.570795;
constexpr double kThreeHalvesPi = 4.712385;

}  // namespace

SpatialAngles SpatialAnglesOf(const double a[3], const double m[3]) {
  const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  // Swaps the last two axes: g[1] holds the sensor's third axis, the vertical one when it lies
  // flat, and its sign tells whether the sensor is upside down.
  const double g[3] = {a[0] / length, a[2] / length, a[1] / length};
  double t1 = std::asin(g[0]);
  double t2 = std::asin(g[2]);
  if (g[1] < 0) {
    t1 = -t1;
    t2 = -t2;
  }
  const double c1 = std::cos(t1), s1 = std::sin(t1), c2 = std::cos(t2), s2 = std::sin(t2);
  const double r1[3][3] = {{c1, s1, 0}, {-s1, c1, 0}, {0, 0, 1}};
  const double r2[3][3] = {{1, 0, 0}, {0, c2, s2}, {0, -s2, c2}};
  double rot[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) rot[i][j] += r2[i][k] * r1[k][j];
    }
  }
  // Puts the field into the same axis order. Lying flat with a = (0, 0, 1), the rotation is the
  // identity; a field of (1, 0, 0) gives x = 1, z = 0 and a heading of 1.570795.
  const double u[3] = {m[0], m[2], -m[1]};
  double v[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The indices of rot are swapped, so this applies the transpose, which is the inverse
    // rotation.
    for (int k = 0; k < 3; ++k) v[i] += rot[k][i] * u[k];
  }
  const double x = v[0], z = v[2];
  double h = 0.0;
  if (z > 0) {
    // The arctangent covers half a turn only, so the signs pick the rest: x = 1, z = 1 gives about
    // 2.356, x = 1, z = -1 about 0.785 and x = -1, z = -1 about 5.498.
    h = kPi - std::atan(x / z);
  } else if (z < 0) {
    if (x > 0) h = -std::atan(x / z);
    else if (x < 0) h = kTwoPi - std::atan(x / z);
  } else {
    if (x > 0) h = kHalfPi;
    else if (x < 0) h = kThreeHalvesPi;
  }
  // Upside down the sense of rotation is mirrored: 0.785 becomes about 5.498.
  if (g[1] < 0) h = std::fabs(h - kTwoPi);
  return {h, t1, t2};
}

void CSpatialAverage::Add(const SpatialAngles& sample) {
  // Compares with the average before this sample. With one old heading of 6.2 and a new one of
  // 0.1, the old becomes -0.08318 and the average about 0.008 instead of 3.15. The average can
  // therefore lie slightly outside 0 to a full turn.
  if (std::fabs(sample.heading - m_average) > 2) {
    const double shift = sample.heading > m_average ? kTwoPi : -kTwoPi;
    for (SpatialAngles& old : m_history) old.heading += shift;
  }
  m_history.push_back(sample);
  if (m_history.size() > kWindow) m_history.pop_front();
  double heading = 0, tilt1 = 0, tilt2 = 0;
  for (const SpatialAngles& s : m_history) {
    heading += s.heading;
    tilt1 += s.tilt1;
    tilt2 += s.tilt2;
  }
  // At least 1, because the sample was added before the oldest was dropped.
  const double n = static_cast<double>(m_history.size());
  m_average = heading / n;
  m_tilt1 = tilt1 / n;
  m_tilt2 = tilt2 / n;
}
