/*
 * Declares the drawing surface class that wraps one native GDI+ graphics handle. Callers make it
 * from an image or an X11 drawable, set modes, transform and clip, and then draw; these settings
 * stay in force for later calls until changed or restored. Operations report a Status, while
 * simple getters return a value directly. Convenience overloads taking points, rectangles or UTF-8
 * text unpack their arguments and end in the fuller overloads, so a change in behaviour belongs in
 * those.
 */
#pragma once
// GDI+ graphics: drawing onto an image (and, later, onto a window drawable), with the quality
// modes, transform and clip state that drawing code saves and restores.
#include <string_view>

#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/base/Color.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/classes/ImageAttributes.h"
#include "platform/gdiplus/classes/Matrix.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/Region.h"
#include "platform/gdiplus/classes/StringFormat.h"

namespace Gdiplus {

// Owns its native handle and deletes it in the destructor. Copying is disabled because two objects
// holding one handle would both delete it.
class Graphics : public GdiplusBase {
 public:
  // Construction can leave the object without a native handle and returns no status of its own, so
  // a caller who needs to know can test Native() for null.
  explicit Graphics(Image* image);
  // Draws straight onto an X11 window or pixmap (display: the Display* of the connection).
  Graphics(void* display, unsigned long drawable);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  // The caller owns the returned object and must delete it. The pointer is not null even when no
  // native context could be made for the image.
  static Graphics* FromImage(Image* image) { return new Graphics(image); }

  Status Clear(const Color& color);
  Status Flush(FlushIntention intention = FlushIntentionFlush);

  // Quality and modes
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const;
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const;
  Status SetCompositingMode(CompositingMode mode);
  CompositingMode GetCompositingMode() const;
  Status SetCompositingQuality(CompositingQuality quality);
  CompositingQuality GetCompositingQuality() const;
  Status SetInterpolationMode(InterpolationMode mode);
  // Answers the mode last asked for where the library uses another in its place, as long as that
  // one is still in effect.
  InterpolationMode GetInterpolationMode() const;
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const;
  Status SetPageUnit(Unit unit);
  Unit GetPageUnit() const;
  Status SetPageScale(REAL scale);
  REAL GetDpiX() const;
  REAL GetDpiY() const;

  // Transform
  Status SetTransform(const Matrix* matrix);
  Status GetTransform(Matrix* matrix) const;
  Status ResetTransform();
  // Prepend applies the new step to points before the existing transform, append after it. With a
  // scale of 2 already set, translating by 10 takes x = 1 to (1 + 10) * 2 = 22 when prepended and
  // to 1 * 2 + 10 = 12 when appended.
  Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

  // Clip
  Status SetClip(const Graphics* other, CombineMode mode = CombineModeReplace);
  // The default mode discards the present clip; pass another mode to combine with it.
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
  // May set a version of the path cut to the area that can show, so reading the clip back need not
  // give the original shape. Check the status: ValueOverflow or OutOfMemory means that the path
  // was not set.
  Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
  Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
  Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
  Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }
  Status ResetClip();
  Status TranslateClip(REAL dx, REAL dy);
  Status GetClip(Region* region) const;
  // Bounds of the clip itself, in world units, which may reach far beyond the surface when no clip
  // is set.
  Status GetClipBounds(RectF* rect) const;
  // Bounds of the clip where it meets the surface, also in world units, so they change with the
  // transform.
  Status GetVisibleClipBounds(RectF* rect) const;
  bool IsClipEmpty() const;
  bool IsVisible(REAL x, REAL y) const;

  // State
  GraphicsState Save() const;
  // Returns to the given saved state, dropping changes made to modes, transform and clip since
  // then.
  Status Restore(GraphicsState state);

  // Lines and outlines
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLines(const Pen* pen, const PointF* points, INT count);
  Status DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL startAngle, REAL sweepAngle);
  Status DrawArc(const Pen* pen, const RectF& r, REAL startAngle, REAL sweepAngle) {
    return DrawArc(pen, r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status DrawBezier(const Pen* pen, const PointF& a, const PointF& b, const PointF& c, const PointF& d);
  Status DrawBeziers(const Pen* pen, const PointF* points, INT count);
  // An inset pen wider than 1 is drawn wholly inside the shape, here and for ellipses, polygons
  // and paths whose figures are all closed.
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h);
  Status DrawRectangle(const Pen* pen, const RectF& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h);
  Status DrawEllipse(const Pen* pen, const RectF& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawPie(const Pen* pen, const RectF& r, REAL startAngle, REAL sweepAngle);
  Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  // A tension of 0 gives straight lines between the points; larger values bend the curve more.
  Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
  // The spline through all points, drawn over numberOfSegments segments from point offset on.
  Status DrawCurve(const Pen* pen, const PointF* points, INT count, INT offset, INT numberOfSegments, REAL tension);
  Status DrawClosedCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);

  // Fills
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h);
  Status FillRectangle(const Brush* brush, const RectF& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
  Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h);
  Status FillEllipse(const Brush* brush, const RectF& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
  Status FillPie(const Brush* brush, const RectF& r, REAL startAngle, REAL sweepAngle);
  // Alternate fills areas enclosed an odd number of times. In a five-pointed star drawn in one
  // stroke the centre is enclosed twice and stays empty; winding mode fills it.
  Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
  Status FillPath(const Brush* brush, const GraphicsPath* path);
  Status FillRegion(const Brush* brush, const Region* region);
  Status FillClosedCurve(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate,
                         REAL tension = 0.5f);

  // Images
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, const RectF& dest);
  // Scales the source rectangle, measured in srcUnit, to fill the destination; null attributes
  // draw the colours unchanged.
  Status DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcw, REAL srch, Unit srcUnit,
                   const ImageAttributes* attributes = nullptr);
  // Position is in world units, and the size is the bitmap's own in pixels. A null or empty cached
  // bitmap gives InvalidParameter.
  Status DrawCachedBitmap(const CachedBitmap* cached, INT x, INT y);

  // Text (UTF-16 as GDI+ takes it; length -1 for a null-terminated text)
  Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                    const Brush* brush);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const StringFormat* format,
                    const Brush* brush);
  Status DrawString(std::string_view utf8, const Font* font, const RectF& layout, const StringFormat* format,
                    const Brush* brush);
  // The two counts are optional and may be null. Measuring draws nothing, hence const.
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                       RectF* bounds, INT* codepointsFitted = nullptr, INT* linesFilled = nullptr) const;
  Status MeasureString(std::string_view utf8, const Font* font, const RectF& layout, const StringFormat* format,
                       RectF* bounds) const;

  // Lends the handle without giving it up: it is valid while this object lives, and the caller
  // must not delete it.
  GpGraphics* Native() const { return m_native; }

 private:
  // Needs a non-null pen and a non-null path whose figures are closed; the public outline methods
  // check this before calling.
  Status DrawInset(const Pen* pen, const GraphicsPath* path);
  // Null until a constructor succeeds; the destructor skips the release in that case.
  GpGraphics* m_native = nullptr;
  // libgdiplus answers some interpolation modes as the mode it uses for them (high quality as
  // high-quality bicubic, default as bilinear): the mode set last is answered while the library
  // still reports what it made of it.
  InterpolationMode m_interpolationSet = InterpolationModeInvalid;
  // What the library reported right after m_interpolationSet was applied. The two are written as a
  // pair, and Invalid means that no mode has been set through this object.
  InterpolationMode m_interpolationNative = InterpolationModeInvalid;
};

}  // namespace Gdiplus
