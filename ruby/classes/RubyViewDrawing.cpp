/*
 * Carries out the drawing, clip and quality calls of a script's View on GDI+. Coordinates arrive
 * in grid units and are multiplied by the View's gridStep into pixels, while measured boxes and
 * clip bounds are divided by it on the way back. A style value becomes a brush or a pen, which
 * decides whether a shape is filled or outlined. Results leave a locked section through plain
 * local variables, and the script objects are built from them afterwards. Arguments that cannot be
 * used, or a View whose graphics are gone, generally end in nil with nothing drawn rather than in
 * an error.
 */
#include "ruby/classes/RubyViewDrawing.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/base/WideText.h"
#include "ruby/classes/RubyBitmap.h"
#include "ruby/classes/RubyBrushes.h"
#include "ruby/classes/RubyColor.h"
#include "ruby/classes/RubyDrawStyle.h"
#include "ruby/classes/RubyFontClasses.h"
#include "ruby/classes/RubyGraphicsPath.h"
#include "ruby/host/RubyValues.h"
#include "ruby/classes/RubyView.h"
#include "ruby/classes/RubyViewPlacement.h"
#include "ruby/classes/RubyViewWords.h"

// Every method converts its arguments first (conversions may call into the interpreter and raise),
// then holds the View graphics lock only around the drawing library calls. Nothing in a locked
// section calls the interpreter or makes an interpreter object: a raise would leave the lock held,
// and a collection could free a View, which takes the same lock.

namespace rubyviewdrawing {

using Gdiplus::Graphics;
using Gdiplus::PointF;
using Gdiplus::RectF;

// The order is x, y, width, height, and the values keep the unit they were read in.
RectF ToRect(const float r[4]) { return RectF(r[0], r[1], r[2], r[3]); }

// An argument left out at the end reads the same as an explicit nil, so optional arguments need no
// count checks of their own.
VALUE ArgOrNil(int argc, const VALUE* argv, int i) { return i < argc ? argv[i] : Qnil; }

// Fills with the brush when the style has one, else outlines with its pen.
template <typename Fill, typename Outline>
void FillOrOutline(RubyViewData* view, const ScaledDrawStyle& style, Fill fill, Outline outline) {
  // The pointer must be read under the lock, because RubyViewClearGraphics can null it from
  // another thread between the test and the draw call. The mutex is not recursive, so fill and
  // outline must not call this helper or WithGraphics again.
  RubyViewGraphicsLock lock;
  Graphics* g = view->graphics;
  if (!g) return;
  if (style.brush)
    fill(*g, style.brush);
  else if (style.pen)
    outline(*g, style.pen);
}

// Runs draw(graphics) when the View still has graphics.
template <typename Draw>
void WithGraphics(RubyViewData* view, Draw draw) {
  // A View without graphics skips draw silently. A caller that has to tell this apart sets a flag
  // or replaces a sentinel inside draw and tests it afterwards.
  RubyViewGraphicsLock lock;
  if (view->graphics) draw(*view->graphics);
}

// ---- shapes ----

VALUE DrawRectangle(VALUE self, VALUE styleValue, VALUE rectValue) {
  // This raises TypeError for a foreign object, so it comes before anything else is converted.
  RubyViewData* view = RubyViewDataOf(self);
  float r[4];
  // The rectangle is scaled while it is read: x 1, y 2, width 10, height 5 at gridStep 8 gives 8,
  // 16, 80, 40 pixels. A value that is no rectangle ends the call without drawing.
  if (!RectFromRuby(rectValue, view->gridStep, r)) return Qnil;
  ScaledDrawStyle style;
  MakeScaledDrawStyle(styleValue, view->gridStep, style);
  FillOrOutline(
      view, style, [&](Graphics& g, Gdiplus::Brush* b) { g.FillRectangle(b, ToRect(r)); },
      [&](Graphics& g, Gdiplus::Pen* p) { g.DrawRectangle(p, ToRect(r)); });
  return Qnil;
}

// Takes the same steps as DrawRectangle; the rectangle is the box that the ellipse touches on its
// four sides.
VALUE DrawEllipse(VALUE self, VALUE styleValue, VALUE rectValue) {
  RubyViewData* view = RubyViewDataOf(self);
  float r[4];
  if (!RectFromRuby(rectValue, view->gridStep, r)) return Qnil;
  ScaledDrawStyle style;
  MakeScaledDrawStyle(styleValue, view->gridStep, style);
  FillOrOutline(
      view, style, [&](Graphics& g, Gdiplus::Brush* b) { g.FillEllipse(b, ToRect(r)); },
      [&](Graphics& g, Gdiplus::Pen* p) { g.DrawEllipse(p, ToRect(r)); });
  return Qnil;
}

VALUE DrawLine(VALUE self, VALUE penValue, VALUE from, VALUE to) {
  RubyViewData* view = RubyViewDataOf(self);
  PointF a, b;
  // Both ends must convert, since the first failure stops the call and leaves b unset.
  if (!PointFromRuby(from, view->gridStep, a) || !PointFromRuby(to, view->gridStep, b)) return Qnil;
  ScaledDrawStyle style;
  MakeScaledDrawStyle(penValue, view->gridStep, style);
  // A line has no inside to fill, so a style that yields only a brush draws nothing.
  if (!style.pen) return Qnil;
  WithGraphics(view, [&](Graphics& g) { g.DrawLine(style.pen, a, b); });
  return Qnil;
}

VALUE DrawArc(VALUE self, VALUE penValue, VALUE rectValue, VALUE start, VALUE sweep) {
  RubyViewData* view = RubyViewDataOf(self);
  float r[4];
  if (!RectFromRuby(rectValue, view->gridStep, r)) return Qnil;
  // Angles are degrees, not lengths, so they are read with scale 1 and stay the same at every
  // gridStep. GDI+ measures them clockwise from the x axis.
  const float startAngle = NumberToFloatScaled(start, 1.0f);
  const float sweepAngle = NumberToFloatScaled(sweep, 1.0f);
  ScaledDrawStyle style;
  MakeScaledDrawStyle(penValue, view->gridStep, style);
  if (!style.pen) return Qnil;
  WithGraphics(view, [&](Graphics& g) { g.DrawArc(style.pen, ToRect(r), startAngle, sweepAngle); });
  return Qnil;
}

// Unlike DrawArc this accepts a brush too, because the two radii close the figure and give it an
// inside. The angles are again left unscaled.
VALUE DrawPie(VALUE self, VALUE styleValue, VALUE rectValue, VALUE start, VALUE sweep) {
  RubyViewData* view = RubyViewDataOf(self);
  float r[4];
  if (!RectFromRuby(rectValue, view->gridStep, r)) return Qnil;
  const float startAngle = NumberToFloatScaled(start, 1.0f);
  const float sweepAngle = NumberToFloatScaled(sweep, 1.0f);
  ScaledDrawStyle style;
  MakeScaledDrawStyle(styleValue, view->gridStep, style);
  FillOrOutline(
      view, style, [&](Graphics& g, Gdiplus::Brush* b) { g.FillPie(b, ToRect(r), startAngle, sweepAngle); },
      [&](Graphics& g, Gdiplus::Pen* p) { g.DrawPie(p, ToRect(r), startAngle, sweepAngle); });
  return Qnil;
}

VALUE DrawRoundRect(VALUE self, VALUE styleValue, VALUE rectValue, VALUE corner) {
  RubyViewData* view = RubyViewDataOf(self);
  float r[4];
  if (!RectFromRuby(rectValue, view->gridStep, r)) return Qnil;
  // The corner size is a length in grid units, so it grows with the rectangle: 2 at gridStep 8
  // becomes 16 pixels.
  const float c = NumberToFloatScaled(corner, view->gridStep);
  ScaledDrawStyle style;
  MakeScaledDrawStyle(styleValue, view->gridStep, style);
  // Leaving here avoids building a path that neither a brush nor a pen would use.
  if (style.IsEmpty()) return Qnil;
  // The path is local and is built before the lock is taken, so the locked section holds just the
  // one draw call.
  Gdiplus::GraphicsPath path;
  BuildRoundRectPath(path, r[0], r[1], r[2], r[3], c);
  FillOrOutline(
      view, style, [&](Graphics& g, Gdiplus::Brush* b) { g.FillPath(b, &path); },
      [&](Graphics& g, Gdiplus::Pen* p) { g.DrawPath(p, &path); });
  return Qnil;
}

// ---- point lists ----

// The style and points of a point-list call; false when nothing is to be drawn.
bool PointListArgs(RubyViewData* view, int argc, const VALUE* argv, ScaledDrawStyle& style,
                   std::vector<PointF>& points) {
  // The methods that use this take a variable argument count, so the interpreter does not check it
  // for them; argv[1] may be read only after the count test.
  if (argc < 2 || !RB_TYPE_P(argv[1], T_ARRAY)) return false;
  points = PointListFromRuby(argv[1], view->gridStep);
  // An empty list stops here, so callers can pass points.data() and a count of at least one.
  if (points.empty()) return false;
  // After a true return the style has a brush or a pen. Callers rely on this: once they have ruled
  // out the brush, they use style.pen without testing it.
  MakeScaledDrawStyle(argv[0], view->gridStep, style);
  return !style.IsEmpty();
}

// Alternate is the default, for a missing argument as well as for an unknown word. Only the word
// WINDING or the number 1 selects winding.
Gdiplus::FillMode ClosedCurveFillMode(int argc, const VALUE* argv) {
  if (argc < 4) return Gdiplus::FillModeAlternate;
  const std::string word = UpperWord(ValueToCString(argv[3]));
  return word == "1" || word == "WINDING" ? Gdiplus::FillModeWinding : Gdiplus::FillModeAlternate;
}

// A brush fills the closed curve: tension from argument 3, fill mode from argument 4.
void FillClosedCurve(RubyViewData* view, int argc, const VALUE* argv, const ScaledDrawStyle& style,
                     const std::vector<PointF>& points) {
  const int count = static_cast<int>(points.size());
  // With just a style and points, GDI+ applies its own default tension and fill mode, so no values
  // are made up here.
  if (argc == 2) {
    WithGraphics(view, [&](Graphics& g) { g.FillClosedCurve(style.brush, points.data(), count); });
    return;
  }
  // Tension is a plain factor and is not scaled by gridStep. With three arguments the mode stays
  // alternate, because ClosedCurveFillMode needs a fourth.
  const float tension = NumberToFloatScaled(argv[2], 1.0f);
  const Gdiplus::FillMode mode = ClosedCurveFillMode(argc, argv);
  WithGraphics(view, [&](Graphics& g) { g.FillClosedCurve(style.brush, points.data(), count, mode, tension); });
}

// Chooses the GDI+ overload from the argument count: two for the default tension, three for a
// given tension, five or more for a part of the curve.
VALUE DrawCurve(int argc, VALUE* argv, VALUE self) {
  RubyViewData* view = RubyViewDataOf(self);
  ScaledDrawStyle style;
  std::vector<PointF> points;
  if (!PointListArgs(view, argc, argv, style, points)) return Qnil;
  // A brush turns the open curve into a filled closed one, so drawCurve and drawClosedCurve give
  // the same result for a brush. The later arguments then mean tension and fill mode, not offset
  // and segments.
  if (style.brush) {
    FillClosedCurve(view, argc, argv, style, points);
    return Qnil;
  }
  const int count = static_cast<int>(points.size());
  if (argc == 2) {
    WithGraphics(view, [&](Graphics& g) { g.DrawCurve(style.pen, points.data(), count); });
  } else if (argc == 3) {
    const float tension = NumberToFloatScaled(argv[2], 1.0f);
    WithGraphics(view, [&](Graphics& g) { g.DrawCurve(style.pen, points.data(), count, tension); });
  } else if (argc >= 5) {
    // Offset is the index of the point where drawing starts, and segments is how many pieces
    // between points follow it. With 6 points, offset 1 and segments 2 draw from point 1 through
    // point 3, while the other points still shape the curve.
    const int offset = NumberToInt(argv[2]);
    const int segments = NumberToInt(argv[3]);
    const float tension = NumberToFloatScaled(argv[4], 1.0f);
    WithGraphics(view, [&](Graphics& g) { g.DrawCurve(style.pen, points.data(), count, offset, segments, tension); });
  }
  return Qnil;
}

VALUE DrawClosedCurve(int argc, VALUE* argv, VALUE self) {
  RubyViewData* view = RubyViewDataOf(self);
  ScaledDrawStyle style;
  std::vector<PointF> points;
  if (!PointListArgs(view, argc, argv, style, points)) return Qnil;
  if (style.brush) {
    FillClosedCurve(view, argc, argv, style, points);
    return Qnil;
  }
  // The brush case has returned, so a pen is present from here on.
  const int count = static_cast<int>(points.size());
  if (argc == 2) {
    WithGraphics(view, [&](Graphics& g) { g.DrawClosedCurve(style.pen, points.data(), count); });
  } else {
    // With a pen, a fourth argument has no effect, since fill mode matters only when filling.
    const float tension = NumberToFloatScaled(argv[2], 1.0f);
    WithGraphics(view, [&](Graphics& g) { g.DrawClosedCurve(style.pen, points.data(), count, tension); });
  }
  return Qnil;
}

// GDI+ expects one start point and then three more for each Bezier piece, so usable counts are 4,
// 7, 10 and so on. The count is passed on unchecked and the returned status is ignored.
VALUE DrawBeziers(int argc, VALUE* argv, VALUE self) {
  RubyViewData* view = RubyViewDataOf(self);
  ScaledDrawStyle style;
  std::vector<PointF> points;
  if (!PointListArgs(view, argc, argv, style, points) || !style.pen) return Qnil;
  WithGraphics(view, [&](Graphics& g) { g.DrawBeziers(style.pen, points.data(), static_cast<int>(points.size())); });
  return Qnil;
}

// The last point is joined to the first, whether filled or outlined. Where the outline crosses
// itself, alternate mode leaves areas enclosed an even number of times unfilled.
VALUE DrawPolygon(int argc, VALUE* argv, VALUE self) {
  RubyViewData* view = RubyViewDataOf(self);
  ScaledDrawStyle style;
  std::vector<PointF> points;
  if (!PointListArgs(view, argc, argv, style, points)) return Qnil;
  const int count = static_cast<int>(points.size());
  FillOrOutline(
      view, style,
      [&](Graphics& g, Gdiplus::Brush* b) { g.FillPolygon(b, points.data(), count, Gdiplus::FillModeAlternate); },
      [&](Graphics& g, Gdiplus::Pen* p) { g.DrawPolygon(p, points.data(), count); });
  return Qnil;
}

// Connects the points in order and leaves the figure open, so the call needs a pen and a style
// with only a brush draws nothing.
VALUE DrawLines(int argc, VALUE* argv, VALUE self) {
  RubyViewData* view = RubyViewDataOf(self);
  ScaledDrawStyle style;
  std::vector<PointF> points;
  if (!PointListArgs(view, argc, argv, style, points) || !style.pen) return Qnil;
  WithGraphics(view, [&](Graphics& g) { g.DrawLines(style.pen, points.data(), static_cast<int>(points.size())); });
  return Qnil;
}

// ---- paths ----

// A copy of the script's path scaled by k; null when there is none.
std::unique_ptr<Gdiplus::GraphicsPath> ScaledPathCopy(VALUE pathValue, float k) {
  Gdiplus::GraphicsPath* path = RubyPathNative(pathValue);
  if (!path) return nullptr;
  // The clone keeps the script's own path in grid units. Transforming the original would scale it
  // again on each draw.
  std::unique_ptr<Gdiplus::GraphicsPath> copy(path->Clone());
  if (!copy) return nullptr;
  // A scale about the origin with no shift: at k 8 the point (2, 3) becomes (16, 24).
  const Gdiplus::Matrix scale(k, 0.0f, 0.0f, k, 0.0f, 0.0f);
  copy->Transform(&scale);
  return copy;
}

// Accepts the path and the style in either order, telling them apart by class name. If both are
// paths, the first is the path and the second is taken as the style.
VALUE DrawPath(VALUE self, VALUE first, VALUE second) {
  RubyViewData* view = RubyViewDataOf(self);
  VALUE pathValue = Qnil, styleValue = Qnil;
  if (ClassNameIs(first, "GraphicsPath")) {
    pathValue = first;
    styleValue = second;
  } else if (ClassNameIs(second, "GraphicsPath")) {
    pathValue = second;
    styleValue = first;
  } else {
    return Qnil;
  }
  ScaledDrawStyle style;
  MakeScaledDrawStyle(styleValue, view->gridStep, style);
  // Testing the style first saves cloning and transforming a path that would not be drawn.
  if (style.IsEmpty()) return Qnil;
  std::unique_ptr<Gdiplus::GraphicsPath> copy = ScaledPathCopy(pathValue, view->gridStep);
  if (!copy) return Qnil;
  FillOrOutline(
      view, style, [&](Graphics& g, Gdiplus::Brush* b) { g.FillPath(b, copy.get()); },
      [&](Graphics& g, Gdiplus::Pen* p) { g.DrawPath(p, copy.get()); });
  return Qnil;
}

// ---- bitmaps ----

// drawBitmap (section false) and drawBitmapSection (section true) share the placement rules.
VALUE DrawBitmapWith(RubyViewData* view, int argc, const VALUE* argv, bool withSection) {
  VALUE bitmapValue = ArgOrNil(argc, argv, 0);
  if (!ClassNameIs(bitmapValue, "Bitmap")) return Qnil;
  Gdiplus::Bitmap* bitmap = RubyBitmapNative(bitmapValue);
  // Both the wrapper and its native image must exist before the size is read below.
  if (!bitmap || !bitmap->Native()) return Qnil;
  // The optional arguments follow the place, so their indexes move with it. For drawBitmap the
  // place is 1, alpha 2, angle 3 and centre 4; for drawBitmapSection each is one higher.
  const int first = withSection ? 2 : 1;  // index of the place argument
  const float gs = view->gridStep;
  SBitmapPlacement placement;
  placement.pixelWidth = static_cast<float>(bitmap->GetWidth());
  placement.pixelHeight = static_cast<float>(bitmap->GetHeight());
  placement.gridStep = gs;
  float section[4];
  // The section is read with scale 1 because it selects source pixels of the bitmap, not an area
  // on the grid. If it is missing or no rectangle, the whole bitmap is the source.
  placement.hasSection = withSection && RectFromRuby(ArgOrNil(argc, argv, 1), 1.0f, section);
  if (placement.hasSection) placement.section = ToRect(section);
  float place[4];
  PointF corner;
  // A rectangle stretches the bitmap to fit; a point sets only the corner, and the size then
  // follows from the bitmap's pixels and gridStep.
  if (RectFromRuby(ArgOrNil(argc, argv, first), gs, place)) {
    placement.destination = ToRect(place);
  } else if (PointFromRuby(ArgOrNil(argc, argv, first), gs, corner)) {
    placement.destination = PlaceAtPoint(corner, placement.pixelWidth, placement.pixelHeight, gs);
  } else {
    return Qnil;
  }
  VALUE alpha = ArgOrNil(argc, argv, first + 1);
  VALUE angle = ArgOrNil(argc, argv, first + 2);
  // The defaults are fully opaque and not rotated, which lets DrawPlacedBitmap skip its colour
  // matrix and transform steps.
  placement.alpha = NIL_P(alpha) ? 255.0f : NumberToFloatScaled(alpha, 1.0f);
  placement.angle = NIL_P(angle) ? 0.0f : NumberToFloatScaled(angle, 1.0f);
  // Without a usable centre the flag is false, and the bitmap turns about the middle of its
  // destination.
  placement.hasCentre = PointFromRuby(ArgOrNil(argc, argv, first + 3), gs, placement.centre);
  WithGraphics(view, [&](Graphics& g) { DrawPlacedBitmap(g, bitmap, placement, withSection); });
  return Qnil;
}

VALUE DrawBitmap(int argc, VALUE* argv, VALUE self) { return DrawBitmapWith(RubyViewDataOf(self), argc, argv, false); }
VALUE DrawBitmapSection(int argc, VALUE* argv, VALUE self) {
  return DrawBitmapWith(RubyViewDataOf(self), argc, argv, true);
}

// ---- text ----

// The script's text (Windows-1252) as UTF-16.
std::u16string WideOf(const CString& text) { return Gdiplus::Utf8ToWide(Cp1252ToUtf8(text.str())); }

// A Font object's font at size x gridStep; null when it is not a Font or has no native font.
std::unique_ptr<Gdiplus::Font> ScaledFontOf(VALUE fontValue, float gridStep) {
  // The class is tested before RubyFontNative is asked for the font. The result is a new font
  // owned by the caller, so the script's Font keeps its size.
  if (!ClassNameIs(fontValue, "Font")) return nullptr;
  Gdiplus::Font* font = RubyFontNative(fontValue);
  if (!font || !font->IsAvailable()) return nullptr;
  return ScaledFont(*font, gridStep);
}

// The pointer is borrowed from the script object and must not be deleted. Null means no format,
// which DrawString accepts and MeasureString does not.
Gdiplus::StringFormat* FormatOf(VALUE formatValue) {
  return ClassNameIs(formatValue, "StringFormat") ? RubyStringFormatNative(formatValue) : nullptr;
}

// The brush of drawString: a brush object as it is, a Color as a solid brush, else opaque black.
const Gdiplus::Brush* TextBrush(VALUE value, std::unique_ptr<Gdiplus::Brush>& made) {
  // The returned pointer is either borrowed from the script's brush or owned by made, so made has
  // to outlive the drawing that uses it.
  static const char* const kBrushClasses[] = {"Brush", "HatchBrush", "LinearGradientBrush", "PathGradientBrush",
                                              "TextureBrush"};
  for (const char* name : kBrushClasses)
    if (ClassNameIs(value, name)) {
      if (Gdiplus::Brush* brush = RubyBrushNative(value)) return brush;
      // A brush object without a native brush leaves the loop and goes on to the colour step
      // below.
      break;
    }
  // The top byte is alpha, so this is black at full opacity. It stays in place when the value
  // holds no colour, nil included.
  Gdiplus::ARGB argb = 0xFF000000;
  if (const uint32_t* colour = RubyColorNative(value)) argb = *colour;
  made = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(argb));
  return made.get();
}

VALUE DrawString(VALUE self, VALUE textValue, VALUE fontValue, VALUE formatValue, VALUE place, VALUE brushValue) {
  RubyViewData* view = RubyViewDataOf(self);
  // Converts through to_str where needed and raises TypeError for other values, so the string
  // macros below get a real string.
  StringValue(textValue);
  // The explicit length keeps text after an embedded zero byte. Copying to UTF-16 here also means
  // the later conversions, which may run script code, cannot disturb the text.
  const std::u16string text =
      Gdiplus::Utf8ToWide(Cp1252ToUtf8(std::string_view(RSTRING_PTR(textValue), RSTRING_LEN(textValue))));
  std::unique_ptr<Gdiplus::Font> font = ScaledFontOf(fontValue, view->gridStep);
  if (!font) return Qnil;
  const Gdiplus::StringFormat* format = FormatOf(formatValue);
  float r[4];
  PointF at;
  RectF layout;
  std::unique_ptr<Gdiplus::StringFormat> madeFormat;
  // A rectangle wraps and aligns the text inside it, while a point gives a layout of zero width
  // and height, which GDI+ treats as unbounded.
  if (RectFromRuby(place, view->gridStep, r)) {
    layout = ToRect(r);
  } else if (PointFromRuby(place, view->gridStep, at)) {
    layout = RectF(at.X, at.Y, 0.0f, 0.0f);
    if (!format) {
      // For a point without a format a plain one is made, and madeFormat keeps it alive until the
      // draw call is over. A rectangle without a format passes null.
      madeFormat = std::make_unique<Gdiplus::StringFormat>(0, 0);
      format = madeFormat.get();
    }
  } else {
    return Qnil;
  }
  std::unique_ptr<Gdiplus::Brush> madeBrush;
  const Gdiplus::Brush* brush = TextBrush(brushValue, madeBrush);
  WithGraphics(view, [&](Graphics& g) {
    g.DrawString(text.c_str(), static_cast<int>(text.size()), font.get(), layout, format, brush);
  });
  return Qnil;
}

VALUE MeasureString(VALUE self, VALUE textValue, VALUE fontValue, VALUE formatValue, VALUE place) {
  RubyViewData* view = RubyViewDataOf(self);
  const float gs = view->gridStep;
  std::unique_ptr<Gdiplus::Font> font = ScaledFontOf(fontValue, gs);
  const Gdiplus::StringFormat* format = FormatOf(formatValue);
  // Unlike drawString, measuring requires a format as well as a font.
  if (!font || !format) return Qnil;
  const std::u16string text = WideOf(ValueToCString(textValue));
  float r[4];
  PointF at;
  RectF layout;
  bool wholeAnswer = false;
  if (RectFromRuby(place, gs, r)) {
    layout = ToRect(r);
    // Character and line counts are requested only for a rectangle. For a point GDI+ gets null
    // pointers and the script sees 0 for both.
    wholeAnswer = true;
  } else if (PointFromRuby(place, gs, at)) {
    layout = RectF(at.X, at.Y, 0.0f, 0.0f);
  } else {
    return Qnil;
  }
  RectF bounds;
  int chars = 0, lines = 0;
  // Distinguishes a View without graphics, which answers nil, from text that measures as zero.
  bool measured = false;
  WithGraphics(view, [&](Graphics& g) {
    measured = true;
    g.MeasureString(text.c_str(), static_cast<int>(text.size()), font.get(), layout, format, &bounds,
                    wholeAnswer ? &chars : nullptr, wholeAnswer ? &lines : nullptr);
  });
  if (!measured) return Qnil;
  // The lock has been released by now, so allocating these objects may safely start a collection
  // that frees a View.
  VALUE hash = rb_hash_new();
  // Back to grid units: a width of 160 pixels at gridStep 8 is reported as 20.
  rb_hash_aset(hash, RubyStringFromCString("width"), rb_float_new(bounds.Width / gs));
  rb_hash_aset(hash, RubyStringFromCString("height"), rb_float_new(bounds.Height / gs));
  VALUE box = rb_ary_new_capa(4);
  for (float v : {bounds.X, bounds.Y, bounds.Width, bounds.Height}) rb_ary_push(box, rb_float_new(v / gs));
  rb_hash_aset(hash, RubyStringFromCString("bounds"), box);
  rb_hash_aset(hash, RubyStringFromCString("chars"), INT2NUM(chars));
  rb_hash_aset(hash, RubyStringFromCString("lines"), INT2NUM(lines));
  return hash;
}

// ---- clip ----

VALUE CombineClip(VALUE self, VALUE shape, VALUE modeValue) {
  RubyViewData* view = RubyViewDataOf(self);
  const float gs = view->gridStep;
  const Gdiplus::CombineMode mode = CombineModeOf(UpperWord(ValueToCString(modeValue)));
  // Replacing the clip with nothing means no clip at all. With another mode, nil goes on to the
  // shape tests below.
  if (mode == Gdiplus::CombineModeReplace && NIL_P(shape)) {
    WithGraphics(view, [&](Graphics& g) { g.ResetClip(); });
    return Qnil;
  }
  if (ClassNameIs(shape, "GraphicsPath")) {
    // If the copy cannot be made, the clip stays as it was.
    std::unique_ptr<Gdiplus::GraphicsPath> copy = ScaledPathCopy(shape, gs);
    if (copy) WithGraphics(view, [&](Graphics& g) { g.SetClip(copy.get(), mode); });
    return Qnil;
  }
  // Shapes are tried in the order path, point array, rectangle. An empty point list is how a value
  // that is not a point array reaches the rectangle test.
  const std::vector<PointF> points = PointArrayFromRuby(shape, gs);
  if (!points.empty()) {
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    // The figure may stay open, because GDI+ closes it implicitly when it is used as an area.
    path.AddLines(points.data(), static_cast<int>(points.size()));
    WithGraphics(view, [&](Graphics& g) { g.SetClip(&path, mode); });
    return Qnil;
  }
  float r[4];
  // A shape that matches none of the three forms leaves the clip unchanged.
  if (RectFromRuby(shape, gs, r)) WithGraphics(view, [&](Graphics& g) { g.SetClip(ToRect(r), mode); });
  return Qnil;
}

// Passes nil as the mode, so the result depends on what CombineModeOf makes of the text for nil.
VALUE SetClip(VALUE self, VALUE shape) { return CombineClip(self, shape, Qnil); }

VALUE ResetClip(VALUE self) {
  WithGraphics(RubyViewDataOf(self), [](Graphics& g) { g.ResetClip(); });
  return Qnil;
}

VALUE GetClip(VALUE self) {
  RubyViewData* view = RubyViewDataOf(self);
  // These starting values are the answer when the clip is empty or its bounds cannot be read.
  float box[4] = {view->originX, view->originY, view->width, view->height};
  bool drawing = false;
  WithGraphics(view, [&](Graphics& g) {
    drawing = true;
    // This leaves only the lambda; drawing is already true, so the method still returns an array.
    if (g.IsClipEmpty()) return;
    Gdiplus::Region region;
    RectF bounds;
    if (g.GetClip(&region) != Gdiplus::Ok || region.GetBounds(&bounds, &g) != Gdiplus::Ok) return;
    const float gs = view->gridStep;
    box[0] = bounds.X / gs;
    box[1] = bounds.Y / gs;
    box[2] = bounds.Width / gs;
    box[3] = bounds.Height / gs;
  });
  if (!drawing) return Qnil;
  VALUE result = rb_ary_new_capa(4);
  for (float v : box) rb_ary_push(result, rb_float_new(v));
  return result;
}

// ---- quality ----

VALUE SetSmoothingMode(VALUE self, VALUE modeValue) {
  RubyViewData* view = RubyViewDataOf(self);
  const bool smooth = SmoothingWordIsOn(UpperWord(ValueToCString(modeValue)));
  // Neither 0 nor 1, so it still reads -1 if there were no graphics, and the script gets nil.
  int before = -1;
  WithGraphics(view, [&](Graphics& g) {
    // Only the anti-alias mode counts as on, so any other previous mode is reported as 0.
    before = g.GetSmoothingMode() == Gdiplus::SmoothingModeAntiAlias ? 1 : 0;
    g.SetSmoothingMode(smooth ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone);
    // Text follows the shape setting, so this call overrides a hint set earlier by
    // setTextRenderingHint.
    g.SetTextRenderingHint(smooth ? Gdiplus::TextRenderingHintAntiAlias : Gdiplus::TextRenderingHintSystemDefault);
  });
  return before < 0 ? Qnil : INT2NUM(before);
}

// Returns the previous hint as its GDI+ enum number, or nil without graphics. Shape smoothing is
// left alone.
VALUE SetTextRenderingHint(VALUE self, VALUE hintValue) {
  RubyViewData* view = RubyViewDataOf(self);
  const Gdiplus::TextRenderingHint hint = TextRenderingHintOf(UpperWord(ValueToCString(hintValue)));
  int before = -1;
  WithGraphics(view, [&](Graphics& g) {
    before = static_cast<int>(g.GetTextRenderingHint());
    g.SetTextRenderingHint(hint);
  });
  return before < 0 ? Qnil : INT2NUM(before);
}

// Returns nil in every case, so a script that wants to restore the mode must ask
// getInterpolationMode first.
VALUE SetInterpolationMode(VALUE self, VALUE modeValue) {
  RubyViewData* view = RubyViewDataOf(self);
  const Gdiplus::InterpolationMode mode = InterpolationModeOf(LowerWord(ValueToCString(modeValue)));
  WithGraphics(view, [&](Graphics& g) { g.SetInterpolationMode(mode); });
  return Qnil;
}

VALUE GetInterpolationMode(VALUE self) {
  RubyViewData* view = RubyViewDataOf(self);
  // Only the name pointer is taken under the lock; the script string is made after it is released.
  // Null, from missing graphics, becomes nil.
  const char* name = nullptr;
  WithGraphics(view, [&](Graphics& g) { name = InterpolationModeName(g.GetInterpolationMode()); });
  return name ? RubyStringFromCString(name) : Qnil;
}

}  // namespace rubyviewdrawing

// The last number is the argument count. A fixed count makes the interpreter raise ArgumentError
// on a mismatch and pass self first; -1 passes argc, argv and self, and the function handles
// missing arguments itself. Each number must match its function's signature, because
// RUBY_METHOD_FUNC casts the type away.
void DefineViewDrawingMethods(VALUE k) {
  using namespace rubyviewdrawing;
  rb_define_method(k, "drawRectangle", RUBY_METHOD_FUNC(DrawRectangle), 2);
  rb_define_method(k, "drawEllipse", RUBY_METHOD_FUNC(DrawEllipse), 2);
  rb_define_method(k, "drawLine", RUBY_METHOD_FUNC(DrawLine), 3);
  rb_define_method(k, "drawArc", RUBY_METHOD_FUNC(DrawArc), 4);
  rb_define_method(k, "drawPie", RUBY_METHOD_FUNC(DrawPie), 4);
  rb_define_method(k, "drawRoundRect", RUBY_METHOD_FUNC(rubyviewdrawing::DrawRoundRect), 3);
  rb_define_method(k, "drawCurve", RUBY_METHOD_FUNC(DrawCurve), -1);
  rb_define_method(k, "drawClosedCurve", RUBY_METHOD_FUNC(DrawClosedCurve), -1);
  rb_define_method(k, "drawBeziers", RUBY_METHOD_FUNC(DrawBeziers), -1);
  rb_define_method(k, "drawPolygon", RUBY_METHOD_FUNC(DrawPolygon), -1);
  rb_define_method(k, "drawLines", RUBY_METHOD_FUNC(DrawLines), -1);
  rb_define_method(k, "drawPath", RUBY_METHOD_FUNC(DrawPath), 2);
  rb_define_method(k, "drawBitmap", RUBY_METHOD_FUNC(DrawBitmap), -1);
  rb_define_method(k, "drawBitmapSection", RUBY_METHOD_FUNC(DrawBitmapSection), -1);
  rb_define_method(k, "drawString", RUBY_METHOD_FUNC(DrawString), 5);
  rb_define_method(k, "measureString", RUBY_METHOD_FUNC(MeasureString), 4);
  rb_define_method(k, "setClip", RUBY_METHOD_FUNC(SetClip), 1);
  rb_define_method(k, "combineClip", RUBY_METHOD_FUNC(CombineClip), 2);
  rb_define_method(k, "resetClip", RUBY_METHOD_FUNC(ResetClip), 0);
  rb_define_method(k, "getClip", RUBY_METHOD_FUNC(GetClip), 0);
  rb_define_method(k, "setSmoothingMode", RUBY_METHOD_FUNC(SetSmoothingMode), 1);
  rb_define_method(k, "setTextRenderingHint", RUBY_METHOD_FUNC(SetTextRenderingHint), 1);
  rb_define_method(k, "setInterpolationMode", RUBY_METHOD_FUNC(SetInterpolationMode), 1);
  rb_define_method(k, "getInterpolationMode", RUBY_METHOD_FUNC(GetInterpolationMode), 0);
}
