#include "platform/gdiplus/classes/PathGradientFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/classes/Image.h"

namespace Gdiplus {

namespace {

constexpr int kDirections = 2048;         // rays from the centre, interpolated between
constexpr double kPixelsPerUnit = 2.0;    // bitmap resolution over world units
constexpr double kMaxPixels = 1024.0 * 1024.0;
constexpr double kSmallestScale = 1e-6;   // a zero scale flattens the focus to a line

// The farthest point where the ray centre + t·dir meets the outline (t > 0), or 0 if it misses.
double FarthestHit(const std::vector<std::vector<PointF>>& figures, double cx, double cy, double dx, double dy) {
  double farthest = 0.0;
  for (const std::vector<PointF>& fig : figures) {
    const size_t n = fig.size();
    for (size_t i = 0; i < n; ++i) {
      const double ax = fig[i].X - cx, ay = fig[i].Y - cy;
      const double ex = fig[(i + 1) % n].X - fig[i].X, ey = fig[(i + 1) % n].Y - fig[i].Y;
      const double denom = dx * ey - dy * ex;
      if (std::fabs(denom) < 1e-12) continue;  // parallel
      const double t = (ax * ey - ay * ex) / denom;
      const double s = (ax * dy - ay * dx) / denom;
      if (t > 0.0 && s >= 0.0 && s <= 1.0) farthest = std::max(farthest, t);
    }
  }
  return farthest;
}

uint8_t Mix(ARGB a, ARGB b, int shift, double t) {
  const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
  return static_cast<uint8_t>(std::lround(ca + (cb - ca) * t));
}

}  // namespace

std::unique_ptr<Bitmap> RenderFocusGradient(const FocusGradient& g, RectF* bounds) {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const auto& fig : g.figures)
    for (const PointF& p : fig) {
      minX = std::min<double>(minX, p.X), maxX = std::max<double>(maxX, p.X);
      minY = std::min<double>(minY, p.Y), maxY = std::max<double>(maxY, p.Y);
    }
  const double w = maxX - minX, h = maxY - minY;
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0 || h <= 0.0) return nullptr;
  if (!std::isfinite(g.centre.X) || !std::isfinite(g.centre.Y)) return nullptr;
  const double k = std::min(kPixelsPerUnit, std::sqrt(kMaxPixels / (w * h)));
  const int pw = std::max(1, static_cast<int>(std::ceil(w * k)));
  const int ph = std::max(1, static_cast<int>(std::ceil(h * k)));

  // Per direction: distance to the outline, and to the outline scaled by the focus about the centre
  // (a point C + m·u of the scaled outline is C + S·(B − C) with B on the outline, so B lies on the
  // ray along S⁻¹·u at the same parameter m).
  const double fx = std::max(kSmallestScale, std::fabs(static_cast<double>(g.focusX)));
  const double fy = std::max(kSmallestScale, std::fabs(static_cast<double>(g.focusY)));
  std::vector<double> outer(kDirections + 1), focus(kDirections + 1);
  for (int i = 0; i < kDirections; ++i) {
    const double a = 2.0 * M_PI * i / kDirections;
    const double ux = std::cos(a), uy = std::sin(a);
    outer[i] = FarthestHit(g.figures, g.centre.X, g.centre.Y, ux, uy);
    focus[i] = FarthestHit(g.figures, g.centre.X, g.centre.Y, ux / fx, uy / fy);
  }
  outer[kDirections] = outer[0];
  focus[kDirections] = focus[0];

  auto bitmap = std::make_unique<Bitmap>(pw, ph, PixelFormat32bppARGB);
  BitmapData data{};
  const Rect all(0, 0, pw, ph);
  if (bitmap->LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &data) != Ok) return nullptr;
  for (int y = 0; y < ph; ++y) {
    auto* row = reinterpret_cast<ARGB*>(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    for (int x = 0; x < pw; ++x) {
      const double vx = minX + (x + 0.5) / k - g.centre.X;
      const double vy = minY + (y + 0.5) / k - g.centre.Y;
      const double r = std::hypot(vx, vy);
      double t = 0.0;  // 0: centre colour, 1: surround colour
      if (r > 1e-9) {
        double a = std::atan2(vy, vx);
        if (a < 0) a += 2.0 * M_PI;
        const double pos = a / (2.0 * M_PI) * kDirections;
        const int i = std::min(kDirections - 1, static_cast<int>(pos));
        const double f = pos - i;
        const double d = outer[i] + (outer[i + 1] - outer[i]) * f;
        const double df = focus[i] + (focus[i + 1] - focus[i]) * f;
        if (d <= 0.0) {
          t = 1.0;
        } else if (df < d) {
          t = std::clamp((r - df) / (d - df), 0.0, 1.0);
        }
      }
      row[x] = (static_cast<ARGB>(Mix(g.centreColour, g.surroundColour, 24, t)) << 24) |
               (static_cast<ARGB>(Mix(g.centreColour, g.surroundColour, 16, t)) << 16) |
               (static_cast<ARGB>(Mix(g.centreColour, g.surroundColour, 8, t)) << 8) |
               Mix(g.centreColour, g.surroundColour, 0, t);
    }
  }
  bitmap->UnlockBits(&data);
  *bounds = RectF(static_cast<REAL>(minX), static_cast<REAL>(minY), static_cast<REAL>(pw / k), static_cast<REAL>(ph / k));
  return bitmap;
}

}  // namespace Gdiplus
