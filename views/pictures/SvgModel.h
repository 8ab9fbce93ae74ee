#pragma once
// The drawing an SVG text describes, as the SVG component draws it: the size in px, and the
// shapes in document order, each with its paints (colours as 0xAABBGGRR, opacity in the alpha
// byte), its stroke width in px and its paths as a start point followed by three points per
// cubic Bézier segment, all in the drawing's px frame.
#include <cstdint>
#include <vector>

struct SvgPaint {
  enum Kind : uint8_t { kNone, kColour, kGradient };
  Kind kind = kNone;
  uint32_t colour = 0;  // 0xAABBGGRR; for a gradient, its first stop
};

struct SvgPath {
  std::vector<float> points;  // x0, y0, then x, y of three points per cubic
  bool closed = false;
  int PointCount() const { return static_cast<int>(points.size() / 2); }
};

struct SvgShape {
  SvgPaint fill;
  SvgPaint stroke;
  float strokeWidth = 1.0f;
  bool evenOdd = false;
  bool visible = true;
  std::vector<SvgPath> paths;
};

struct SvgImage {
  float width = 0.0f;
  float height = 0.0f;
  std::vector<SvgShape> shapes;
};
