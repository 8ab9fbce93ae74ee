/*
 * Carries out drawing, clipping and state changes on one native graphics handle, turning wrapper
 * objects into native pointers and passing them to libgdiplus's flat functions. Many methods are a
 * single forwarded call; the exceptions work round limits of the library. Rectangles, ellipses,
 * polygons and closed paths with an inset pen go through DrawInset, which clips to the shape and
 * strokes at twice the width. DrawInset in turn uses the path overload of SetClip, which measures
 * the present clip and the new path in device pixels and cuts an oversized path before the library
 * sees it. Save and Restore bracket the temporary clip changes.
 */
#include "platform/gdiplus/classes/Graphics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/gdiplus/classes/Region.h"
#include "platform/gdiplus/base/WideText.h"

namespace Gdiplus {

namespace {
// These helpers let a null wrapper, or one whose native object was not made, reach the library as
// a null pointer, so that a draw call need not test its arguments first and the library's status
// becomes the answer.
GpPen* P(const Pen* pen) { return pen ? pen->Native() : nullptr; }
GpBrush* B(const Brush* brush) { return brush ? brush->Native() : nullptr; }
GpPath* Path(const GraphicsPath* path) { return path ? path->Native() : nullptr; }
GpImage* I(const Image* image) { return image ? image->Native() : nullptr; }
const GpFont* F(const Font* font) { return font ? font->Native() : nullptr; }
const GpStringFormat* SF(const StringFormat* format) { return format ? format->Native() : nullptr; }
// libgdiplus draws inset pens centred. An inset outline of a closed shape is the same as a stroke
// of twice the width clipped to the shape's inside, which is how it is drawn here.
bool IsInset(const Pen* pen) { return pen && pen->Native() && pen->GetAlignment() == PenAlignmentInset && pen->GetWidth() > 1.0f; }

// A figure ends at the last point of the path or just before a point of type Start, and the close
// flag sits on that end point. One open figure makes the whole answer false: Start, Line, Line
// with close, Start, Line has a closed first figure and an open second one. A path without points
// counts as not closed.
bool AllFiguresClosed(const GraphicsPath& path) {
  std::vector<BYTE> types = path.GetPathTypes();
  if (types.empty()) return false;
  bool closed = true;
  for (size_t i = 0; i < types.size(); ++i) {
    // The mask strips the flag bits, so that a point carrying flags still compares equal to Start.
    // The size test comes first and keeps types[i + 1] within the vector.
    bool lastOfFigure = i + 1 == types.size() || (types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart;
    if (lastOfFigure && !(types[i] & PathPointTypeCloseSubpath)) closed = false;
  }
  return closed;
}

// libgdiplus turns a clip path into a one-bit mask of the path's device bounds, rows padded to 32
// pixels, and refuses masks over 256 KiB; the refused conversion leaves a region it later writes
// through. A path that would need more is cut to the area that can show before it is set.
constexpr double kMaxClipMaskBytes = 262144.0 * 0.9;

// Estimates the mask at one bit a pixel against the limit of 235929.6 bytes. A 1280 by 1024 area
// counts as 1344 * 1026 / 8 = 172368 bytes and fits; 1920 by 1080 counts as 1984 * 1082 / 8 =
// 268336 bytes and does not.
bool MaskFits(const RectF& device) {
  if (!(device.Width >= 0 && device.Height >= 0)) return false;  // NaN bounds too
  // Padding to 32 pixels adds at most 31 columns at an end, so 64 more columns cover it at both
  // ends. Doubles keep the product exact enough for very large bounds, where an integer product
  // could overflow.
  const double w = std::ceil(static_cast<double>(device.Width)) + 64.0;
  const double h = std::ceil(static_cast<double>(device.Height)) + 2.0;
  return w * h / 8.0 <= kMaxClipMaskBytes;
}

// A world rectangle's device bounds under the transform.
bool WorldToDevice(const Matrix& world, const RectF& r, RectF* device) {
  // All four corners are needed, because a rotation or shear changes which of them lies outermost.
  // A quarter turn taking (x, y) to (-y, x) sends the rectangle 0, 0, 10, 20 to corners spanning
  // -20 to 0 across and 0 to 10 down, giving -20, 0, 20, 10.
  PointF corners[4] = {PointF(r.X, r.Y), PointF(r.X + r.Width, r.Y), PointF(r.X, r.Y + r.Height),
                       PointF(r.X + r.Width, r.Y + r.Height)};
  // The output stays unwritten on failure, so a caller must test the result before reading it.
  if (world.TransformPoints(corners, 4) != Ok) return false;
  float left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
  for (const PointF& c : corners) {
    left = std::min(left, c.X), right = std::max(right, c.X);
    top = std::min(top, c.Y), bottom = std::max(bottom, c.Y);
  }
  *device = RectF(left, top, right - left, bottom - top);
  return true;
}

// One closed polygon cut to the rectangle (the rectangle is convex: a cut edge by edge is exact).
std::vector<PointF> CutPolygon(std::vector<PointF> poly, const RectF& r) {
  // The order is left, top, right, bottom; the index e in the loop below picks both the edge and
  // the test that goes with it, so the two must change together.
  const float edges[4] = {r.X, r.Y, r.X + r.Width, r.Y + r.Height};
  // Each pass cuts the result of the pass before by one edge. Once nothing is left the loop stops,
  // and an empty input comes back empty.
  for (int e = 0; e < 4 && !poly.empty(); ++e) {
    // Points lying exactly on an edge count as inside, so a shape that matches the rectangle keeps
    // its corners.
    auto inside = [&](const PointF& p) {
      switch (e) {
        case 0: return p.X >= edges[0];
        case 1: return p.Y >= edges[1];
        case 2: return p.X <= edges[2];
        default: return p.Y <= edges[3];
      }
    };
    // Called only for ends on opposite sides of the edge, so the divisor is not zero. The
    // coordinate on the cut axis is set to the edge itself instead of being interpolated, which
    // keeps rounding from putting the new point outside.
    auto crossing = [&](const PointF& a, const PointF& b) {
      const bool vertical = e == 0 || e == 2;
      const float edge = edges[e];
      const float t = vertical ? (edge - a.X) / (b.X - a.X) : (edge - a.Y) / (b.Y - a.Y);
      return vertical ? PointF(edge, a.Y + t * (b.Y - a.Y)) : PointF(a.X + t * (b.X - a.X), edge);
    };
    std::vector<PointF> out;
    // Cutting the triangle (0,0), (10,0), (0,10) at X <= 5 keeps (0,0), adds (5,0) where the first
    // side leaves, adds (5,5) where the second side comes back at t = 0.5, and keeps (0,10).
    for (size_t k = 0; k < poly.size(); ++k) {
      const PointF& a = poly[k];
      // The remainder wraps the last point round to the first, so the closing side is cut like the
      // others.
      const PointF& b = poly[(k + 1) % poly.size()];
      const bool ain = inside(a), bin = inside(b);
      // Keeping the start point before adding the crossing preserves the order of points round the
      // polygon.
      if (ain) out.push_back(a);
      if (ain != bin) out.push_back(crossing(a, b));
    }
    poly.swap(out);
  }
  return poly;
}

// The path flattened and cut to the rectangle, figure by figure, with its fill mode.
std::unique_ptr<GraphicsPath> CutPath(const GraphicsPath& path, const RectF& r) {
  // Works on a clone, so the caller's path keeps its curves. A null result means that the path
  // could not be cloned or flattened; a path without points means that nothing of it lies in the
  // rectangle.
  std::unique_ptr<GraphicsPath> flat(path.Clone());
  // The fill mode is carried over because figures are cut one at a time and still have to combine
  // as before: a ring's inner figure stays a hole after both are cut.
  auto cut = std::make_unique<GraphicsPath>(path.GetFillMode());
  // Curves must become line segments first, since CutPolygon treats each point as a corner and
  // would take Bezier control points for points of the outline. No matrix is given, so the points
  // stay in world units, as the rectangle is.
  if (!flat || flat->Flatten(nullptr, FlatnessDefault) != Ok) return nullptr;
  const std::vector<PointF> points = flat->GetPathPoints();
  const std::vector<BYTE> types = flat->GetPathTypes();
  std::vector<PointF> figure;
  // The index runs one step past the last point, so that the final figure, which has no Start
  // after it, is cut too. The end test checks the sizes before it reads types[i].
  for (size_t i = 0; i <= points.size() && i <= types.size(); ++i) {
    const bool end = i == points.size() || i == types.size() || (types[i] & PathPointTypePathTypeMask) == PathPointTypeStart;
    if (end && !figure.empty()) {
      const std::vector<PointF> kept = CutPolygon(std::move(figure), r);
      // Fewer than three points enclose no area and are dropped. AddPolygon closes each figure,
      // which suits a clip, where the enclosed area counts and not the outline.
      if (kept.size() >= 3) cut->AddPolygon(kept.data(), static_cast<INT>(kept.size()));
      // The vector was moved from above; clearing it gives it a known empty state before the next
      // figure starts.
      figure.clear();
    }
    // This comes after the end test, so a Start point first closes off the figure before it and
    // then opens its own.
    if (i < points.size()) figure.push_back(points[i]);
  }
  return cut;
}

}  // namespace

// Expects a pen and path that are not null, which callers make sure of through IsInset and their
// own tests. With a pen 3 wide the centred stroke is 6 wide, 3 on either side of the outline; the
// clip removes the outer 3 and leaves the inset band.
Status Graphics::DrawInset(const Pen* pen, const GraphicsPath* path) {
  GraphicsState state = Save();
  // Intersecting keeps the clip that the caller had set in force. If this fails nothing is
  // stroked, since an unclipped double-width line would spill outside the shape.
  Status s = SetClip(path, CombineModeIntersect);
  // Width and alignment are changed on a clone, so the caller's pen is left as it was.
  std::unique_ptr<Pen> wide(pen->Clone());
  if (s == Ok && wide) {
    wide->SetWidth(pen->GetWidth() * 2);
    wide->SetAlignment(PenAlignmentCenter);
    s = TW_GDIP(GdipDrawPath, m_native, wide->Native(), path->Native());
  }
  // Runs whether or not the drawing worked, so the narrowed clip does not outlast the call. The
  // status returned is that of the clip or the stroke, not of the restore.
  Restore(state);
  return s;
}

// The library has to be started before its first call. A constructor returns no status, so
// m_native keeps its initial null if no context is made.
Graphics::Graphics(Image* image) {
  GdiplusStartupOnce();
  TW_GDIP(GdipGetImageGraphicsContext, I(image), &m_native);
}

Graphics::Graphics(void* display, unsigned long drawable) {
  GdiplusStartupOnce();
  // The flat function takes the drawable before the display, the reverse of this constructor's
  // order.
  TW_GDIP(GdipCreateFromXDrawable_linux, drawable, display, &m_native);
}

Graphics::~Graphics() {
  if (m_native) CheckReleaseStatus(GdipDeleteGraphics(m_native), "GdipDeleteGraphics");
}

Status Graphics::Clear(const Color& color) { return TW_GDIP(GdipGraphicsClear, m_native, color.GetValue()); }
Status Graphics::Flush(FlushIntention intention) { return TW_GDIP(GdipFlush, m_native, intention); }

// Defines a getter that starts from Default, so that this value is the answer when the library
// call writes nothing. The macro is undefined again after its last use.
#define TW_GETTER(Type, Name, Flat, Default) \
  Type Graphics::Name() const {              \
    Type v = Default;                        \
    TW_GDIP(Flat, m_native, &v);             \
    return v;                                \
  }

Status Graphics::SetSmoothingMode(SmoothingMode mode) { return TW_GDIP(GdipSetSmoothingMode, m_native, mode); }
TW_GETTER(SmoothingMode, GetSmoothingMode, GdipGetSmoothingMode, SmoothingModeInvalid)
Status Graphics::SetTextRenderingHint(TextRenderingHint hint) { return TW_GDIP(GdipSetTextRenderingHint, m_native, hint); }
TW_GETTER(TextRenderingHint, GetTextRenderingHint, GdipGetTextRenderingHint, TextRenderingHintSystemDefault)
Status Graphics::SetCompositingMode(CompositingMode mode) { return TW_GDIP(GdipSetCompositingMode, m_native, mode); }
TW_GETTER(CompositingMode, GetCompositingMode, GdipGetCompositingMode, CompositingModeSourceOver)
Status Graphics::SetCompositingQuality(CompositingQuality q) { return TW_GDIP(GdipSetCompositingQuality, m_native, q); }
TW_GETTER(CompositingQuality, GetCompositingQuality, GdipGetCompositingQuality, CompositingQualityInvalid)
Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  // What the library reports back is stored beside the mode asked for, and both change together
  // only if setting and reading back succeed. After a failure the earlier pair stays, matching the
  // mode still in use.
  const Status s = TW_GDIP(GdipSetInterpolationMode, m_native, mode);
  InterpolationMode native = InterpolationModeInvalid;
  if (s == Ok && GdipGetInterpolationMode(m_native, &native) == Ok) {
    m_interpolationSet = mode;
    m_interpolationNative = native;
  }
  return s;
}
InterpolationMode Graphics::GetInterpolationMode() const {
  InterpolationMode mode = InterpolationModeInvalid;
  TW_GDIP(GdipGetInterpolationMode, m_native, &mode);
  // The mode asked for is returned only while the library still reports the mode it made of it. If
  // high quality was set and the library reports high-quality bicubic, high quality is answered;
  // if a Restore brings back nearest neighbour, the values differ and nearest neighbour is
  // answered.
  return mode != InterpolationModeInvalid && mode == m_interpolationNative ? m_interpolationSet : mode;
}
Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) { return TW_GDIP(GdipSetPixelOffsetMode, m_native, mode); }
TW_GETTER(PixelOffsetMode, GetPixelOffsetMode, GdipGetPixelOffsetMode, PixelOffsetModeInvalid)
Status Graphics::SetPageUnit(Unit unit) { return TW_GDIP(GdipSetPageUnit, m_native, unit); }
TW_GETTER(Unit, GetPageUnit, GdipGetPageUnit, UnitPixel)
Status Graphics::SetPageScale(REAL scale) { return TW_GDIP(GdipSetPageScale, m_native, scale); }
TW_GETTER(REAL, GetDpiX, GdipGetDpiX, 0.0f)
TW_GETTER(REAL, GetDpiY, GdipGetDpiY, 0.0f)
#undef TW_GETTER

Status Graphics::SetTransform(const Matrix* matrix) {
  return TW_GDIP(GdipSetWorldTransform, m_native, matrix ? matrix->Native() : nullptr);
}
Status Graphics::GetTransform(Matrix* matrix) const {
  return TW_GDIP(GdipGetWorldTransform, m_native, matrix ? matrix->Native() : nullptr);
}
Status Graphics::ResetTransform() { return TW_GDIP(GdipResetWorldTransform, m_native); }
Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
  return TW_GDIP(GdipMultiplyWorldTransform, m_native, matrix ? matrix->Native() : nullptr, order);
}
Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  return TW_GDIP(GdipTranslateWorldTransform, m_native, dx, dy, order);
}
Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  return TW_GDIP(GdipScaleWorldTransform, m_native, sx, sy, order);
}
Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
  return TW_GDIP(GdipRotateWorldTransform, m_native, angle, order);
}

// Takes over the clip of another graphics object, combined with this one's clip by the mode.
Status Graphics::SetClip(const Graphics* other, CombineMode mode) {
  return TW_GDIP(GdipSetClipGraphics, m_native, other ? other->m_native : nullptr, mode);
}
Status Graphics::SetClip(const RectF& r, CombineMode mode) {
  return TW_GDIP(GdipSetClipRect, m_native, r.X, r.Y, r.Width, r.Height, mode);
}
Status Graphics::SetClip(const Rect& r, CombineMode mode) {
  return TW_GDIP(GdipSetClipRectI, m_native, r.X, r.Y, r.Width, r.Height, mode);
}
// Sets the path directly if the present clip and the path both fit the mask limit. Otherwise it
// works out the area that can show, trims an oversized clip to the surface, cuts the path to that
// area and sets the cut path. ValueOverflow means that even the reduced shapes were too large or
// that trimming failed; OutOfMemory means that no cut path could be made.
Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
  if (!path || !path->Native()) return TW_GDIP(GdipSetClipPath, m_native, Path(path), mode);
  Matrix world;
  GetTransform(&world);
  // Both the present clip and the path become masks of their device bounds when combined.
  RectF clip, device;
  GetClipBounds(&clip);
  // Clip bounds come in world units while the limit is in device pixels, so the transform is
  // applied first: under a scale of 4, a clip 500 units wide needs 2000 pixels.
  bool clipFits = WorldToDevice(world, clip, &device) && MaskFits(device);
  if (!clipFits) {
    // No clip at all is never turned into a mask.
    Region present;
    // An infinite clip has enormous bounds and fails the size test above, though it needs no mask;
    // this check lets it pass.
    clipFits = GetClip(&present) == Ok && present.IsInfinite(this);
  }
  if (clipFits && path->GetBounds(&device, &world) == Ok && MaskFits(device))
    return TW_GDIP(GdipSetClipPath, m_native, Path(path), mode);
  // Too large to rasterise: only the parts inside the area that can show matter. Intersect and
  // exclude keep within the present clip; the other modes may reach anywhere on the surface.
  RectF area;
  if (mode == CombineModeIntersect || mode == CombineModeExclude) {
    GetVisibleClipBounds(&area);
  } else {
    // The clip is lifted for a moment so that the visible bounds describe the whole surface.
    // Restore must follow before anything else uses the clip.
    const GraphicsState state = Save();
    ResetClip();
    GetVisibleClipBounds(&area);
    Restore(state);
  }
  // The margin of 2 units puts the cut edges outside the area that shows, so rounding at the
  // border does not reach the drawing.
  area.Inflate(2.0f, 2.0f);
  // The cut path can be as large as this area, so an area over the limit ends here, before the
  // clip is touched. At identity, a 1920 by 1080 surface grows to 1924 by 1084, is estimated at
  // 269871 bytes and returns ValueOverflow.
  if (!WorldToDevice(world, area, &device) || !MaskFits(device)) return ValueOverflow;
  // A clip reaching past the surface loses what lies off it (nothing there shows).
  if (!clipFits) {
    RectF visible;
    GetVisibleClipBounds(&visible);
    visible.Inflate(2.0f, 2.0f);
    // A rectangle is used for the trimming, so the oversized clip is reduced before a path has to
    // be combined with it.
    if (TW_GDIP(GdipSetClipRect, m_native, visible.X, visible.Y, visible.Width, visible.Height, CombineModeIntersect) != Ok)
      return ValueOverflow;
  }
  // Path and area are both in world units here; the library applies the transform itself when the
  // cut path is set.
  std::unique_ptr<GraphicsPath> cut = CutPath(*path, area);
  if (!cut) return OutOfMemory;
  if (cut->GetPointCount() == 0) {
    // Nothing of the shape can show: intersecting or replacing leaves nothing, the rest no change.
    if (mode == CombineModeExclude || mode == CombineModeUnion || mode == CombineModeXor) return Ok;
    // Complement means the new shape without the present clip. With an empty shape that is empty
    // whatever the clip was, so replacing by an empty rectangle gives the same result.
    return SetClip(RectF(area.X, area.Y, 0.0f, 0.0f), mode == CombineModeComplement ? CombineModeReplace : mode);
  }
  // The cut path is measured again, because its device bounds are what the library sizes its mask
  // by.
  if (cut->GetBounds(&device, &world) != Ok || !MaskFits(device)) return ValueOverflow;
  return TW_GDIP(GdipSetClipPath, m_native, Path(cut.get()), mode);
}
Status Graphics::SetClip(const Region* region, CombineMode mode) {
  return TW_GDIP(GdipSetClipRegion, m_native, region ? region->Native() : nullptr, mode);
}
Status Graphics::ResetClip() { return TW_GDIP(GdipResetClip, m_native); }
Status Graphics::TranslateClip(REAL dx, REAL dy) { return TW_GDIP(GdipTranslateClip, m_native, dx, dy); }
Status Graphics::GetClip(Region* region) const { return TW_GDIP(GdipGetClip, m_native, region ? region->Native() : nullptr); }
Status Graphics::GetClipBounds(RectF* rect) const { return TW_GDIP(GdipGetClipBounds, m_native, rect); }
Status Graphics::GetVisibleClipBounds(RectF* rect) const { return TW_GDIP(GdipGetVisibleClipBounds, m_native, rect); }
bool Graphics::IsClipEmpty() const {
  // Starting from 0 makes the answer false when the library writes nothing, here and in IsVisible.
  BOOL r = 0;
  TW_GDIP(GdipIsClipEmpty, m_native, &r);
  return r != 0;
}
bool Graphics::IsVisible(REAL x, REAL y) const {
  BOOL r = 0;
  TW_GDIP(GdipIsVisiblePoint, m_native, x, y, &r);
  return r != 0;
}

// The state is the library's token for this saved moment and stays 0 if the call writes none. Hand
// it back to Restore on the same object.
GraphicsState Graphics::Save() const {
  GraphicsState state = 0;
  TW_GDIP(GdipSaveGraphics, m_native, &state);
  return state;
}
Status Graphics::Restore(GraphicsState state) { return TW_GDIP(GdipRestoreGraphics, m_native, state); }

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  return TW_GDIP(GdipDrawLine, m_native, P(pen), x1, y1, x2, y2);
}
Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
  return TW_GDIP(GdipDrawLines, m_native, P(pen), points, count);
}
Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  return TW_GDIP(GdipDrawArc, m_native, P(pen), x, y, w, h, start, sweep);
}
Status Graphics::DrawBezier(const Pen* pen, const PointF& a, const PointF& b, const PointF& c, const PointF& d) {
  return TW_GDIP(GdipDrawBezier, m_native, P(pen), a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
}
Status Graphics::DrawBeziers(const Pen* pen, const PointF* points, INT count) {
  return TW_GDIP(GdipDrawBeziers, m_native, P(pen), points, count);
}
// For an inset pen the rectangle becomes a path, since DrawInset needs one shape to serve both as
// clip and as outline. Pens of width 1 or less take the direct call.
Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  if (IsInset(pen)) {
    GraphicsPath path;
    path.AddRectangle(RectF(x, y, w, h));
    return DrawInset(pen, &path);
  }
  return TW_GDIP(GdipDrawRectangle, m_native, P(pen), x, y, w, h);
}
Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  if (IsInset(pen)) {
    GraphicsPath path;
    path.AddEllipse(x, y, w, h);
    return DrawInset(pen, &path);
  }
  return TW_GDIP(GdipDrawEllipse, m_native, P(pen), x, y, w, h);
}
Status Graphics::DrawPie(const Pen* pen, const RectF& r, REAL start, REAL sweep) {
  return TW_GDIP(GdipDrawPie, m_native, P(pen), r.X, r.Y, r.Width, r.Height, start, sweep);
}
// Inset drawing needs an area to clip to, so null points or fewer than three go to the library,
// whose status then answers for them.
Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
  if (IsInset(pen) && points && count > 2) {
    GraphicsPath path;
    path.AddPolygon(points, count);
    return DrawInset(pen, &path);
  }
  return TW_GDIP(GdipDrawPolygon, m_native, P(pen), points, count);
}
// Stroking inside a clip stands for an inset line only if the shape is closed, so a single open
// figure sends the whole path to the ordinary call.
Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (IsInset(pen) && path && AllFiguresClosed(*path)) return DrawInset(pen, path);
  return TW_GDIP(GdipDrawPath, m_native, P(pen), Path(path));
}
Status Graphics::DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension) {
  return TW_GDIP(GdipDrawCurve2, m_native, P(pen), points, count, tension);
}
// A run of count points has count - 1 segments, and offset plus numberOfSegments may not pass
// that. With 5 points, offset 1 and 3 segments are accepted since 1 is not above 5 - 1 - 3 = 1,
// while offset 2 is refused. The test subtracts because adding two large values could overflow;
// the checks before it keep the subtraction in range.
Status Graphics::DrawCurve(const Pen* pen, const PointF* points, INT count, INT offset, INT numberOfSegments,
                           REAL tension) {
  // GDI+'s contract, checked here so that no index outside the points reaches the library.
  if (!points || offset < 0 || numberOfSegments < 1 || count < 2 || offset > count - 1 - numberOfSegments)
    return SetStatus(InvalidParameter, "GdipDrawCurve3");
  return TW_GDIP(GdipDrawCurve3, m_native, P(pen), points, count, offset, numberOfSegments, tension);
}
Status Graphics::DrawClosedCurve(const Pen* pen, const PointF* points, INT count, REAL tension) {
  return TW_GDIP(GdipDrawClosedCurve2, m_native, P(pen), points, count, tension);
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
  return TW_GDIP(GdipFillRectangle, m_native, B(brush), x, y, w, h);
}
Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
  return TW_GDIP(GdipFillEllipse, m_native, B(brush), x, y, w, h);
}
Status Graphics::FillPie(const Brush* brush, const RectF& r, REAL start, REAL sweep) {
  return TW_GDIP(GdipFillPie, m_native, B(brush), r.X, r.Y, r.Width, r.Height, start, sweep);
}
Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode) {
  return TW_GDIP(GdipFillPolygon, m_native, B(brush), points, count, mode);
}
Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) { return TW_GDIP(GdipFillPath, m_native, B(brush), Path(path)); }
Status Graphics::FillRegion(const Brush* brush, const Region* region) {
  return TW_GDIP(GdipFillRegion, m_native, B(brush), region ? region->Native() : nullptr);
}
Status Graphics::FillClosedCurve(const Brush* brush, const PointF* points, INT count, FillMode mode, REAL tension) {
  // The flat function takes the tension before the fill mode, the other way round from this
  // method.
  return TW_GDIP(GdipFillClosedCurve2, m_native, B(brush), points, count, tension, mode);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) { return TW_GDIP(GdipDrawImage, m_native, I(image), x, y); }
Status Graphics::DrawImage(Image* image, const RectF& d) {
  return TW_GDIP(GdipDrawImageRect, m_native, I(image), d.X, d.Y, d.Width, d.Height);
}
Status Graphics::DrawImage(Image* image, const RectF& d, REAL sx, REAL sy, REAL sw, REAL sh, Unit srcUnit,
                           const ImageAttributes* attributes) {
  // The two trailing nulls are the abort callback and its data, so a drawing cannot be cancelled
  // midway.
  return TW_GDIP(GdipDrawImageRectRect, m_native, I(image), d.X, d.Y, d.Width, d.Height, sx, sy, sw, sh, srcUnit,
                 attributes ? attributes->Native() : nullptr, nullptr, nullptr);
}
// Draws the held bitmap as an ordinary image, with source and destination of equal size. A 32 by
// 16 bitmap at 5, 7 goes from 0, 0, 32, 16 in pixels to 5, 7, 32, 16 in world units, so the
// transform applies to it.
Status Graphics::DrawCachedBitmap(const CachedBitmap* cached, INT x, INT y) {
  if (!cached || !cached->GetBitmap()) return SetStatus(InvalidParameter, "GdipDrawCachedBitmap");
  Bitmap* b = cached->GetBitmap();
  return DrawImage(b, RectF(REAL(x), REAL(y), REAL(b->GetWidth()), REAL(b->GetHeight())), 0, 0, REAL(b->GetWidth()),
                   REAL(b->GetHeight()), UnitPixel);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
  return TW_GDIP(GdipDrawString, m_native, text, length, F(font), &layout, SF(format), B(brush));
}
Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
  // GDI+ reads a layout of zero width and height as having no limits, so the text starts at the
  // origin and is neither wrapped nor cut off.
  RectF layout(origin.X, origin.Y, 0, 0);
  return DrawString(text, length, font, layout, format, brush);
}
Status Graphics::DrawString(std::string_view utf8, const Font* font, const RectF& layout, const StringFormat* format,
                            const Brush* brush) {
  // A string_view need not end in a null, so the converted copy and its length are passed on. The
  // length counts UTF-16 units: a character outside the basic plane counts as two. The copy has to
  // live until the call returns.
  std::u16string wide = Utf8ToWide(utf8);
  return DrawString(wide.c_str(), static_cast<INT>(wide.size()), font, layout, format, brush);
}
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds, INT* codepointsFitted, INT* linesFilled) const {
  return TW_GDIP(GdipMeasureString, m_native, text, length, F(font), &layout, SF(format), bounds, codepointsFitted, linesFilled);
}
Status Graphics::MeasureString(std::string_view utf8, const Font* font, const RectF& layout, const StringFormat* format,
                               RectF* bounds) const {
  std::u16string wide = Utf8ToWide(utf8);
  // The counts of fitted characters and lines are left at their null defaults. Those counts would
  // refer to the UTF-16 copy, not to the caller's bytes.
  return MeasureString(wide.c_str(), static_cast<INT>(wide.size()), font, layout, format, bounds);
}

}  // namespace Gdiplus
