/*
 * Implements the script classes Brush and LinearGradientBrush on top of GDI+ brushes and registers
 * them with Ruby. The two are created differently: Brush has an allocator that supplies a black
 * brush for initialize to recolour, while the gradient has none and its own new builds a complete
 * object or answers nil. Setters fetch the receiver's brush first, convert their arguments, and
 * answer nil. Registration ends by handing over to DefinePatternBrushClasses for the other brush
 * classes.
 */
#include "ruby/classes/RubyBrushes.h"

#include <vector>

#include "ruby/classes/RubyBrushSupport.h"
#include "ruby/host/RubyValues.h"

namespace rubybrushes {
using namespace Gdiplus;

constexpr ARGB kOpaqueBlack = 0xFF000000;

// ---- Brush: a solid colour, stored with Marshal as "alpha:red:green:blue" ----

SolidBrush* SolidOf(VALUE self) { return static_cast<SolidBrush*>(RubyBrushOf(self, ERubyBrushKind::Solid)); }

// The native brush exists from allocation on, so initialize, and initialize_copy after a dup, can
// use it without a null test.
VALUE AllocBrush(VALUE klass) { return WrapRubyBrush(klass, ERubyBrushKind::Solid, new SolidBrush(Color(kOpaqueBlack))); }

// Takes any number of arguments and looks only at the first. With none, or one that is not a
// Color, the brush becomes opaque black.
VALUE BrushInitialize(int argc, VALUE* argv, VALUE self) {
  SolidBrush* brush = SolidOf(self);
  const uint32_t* argb = argc > 0 ? RubyColorArgb(argv[0]) : nullptr;
  brush->SetColor(Color(argb ? *argb : kOpaqueBlack));
  return self;
}

// Copies the colour rather than the pointer, because each record deletes its own brush.
VALUE BrushInitializeCopy(VALUE self, VALUE source) {
  SolidBrush* from = SolidOf(source);
  SolidBrush* to = SolidOf(self);
  Color color;
  from->GetColor(&color);
  to->SetColor(color);
  return self;
}

VALUE BrushSetColor(VALUE self, VALUE color) {
  SolidBrush* brush = SolidOf(self);
  // Anything but a Color leaves the present colour alone, unlike initialize, which falls back to
  // black.
  if (const uint32_t* argb = RubyColorArgb(color)) brush->SetColor(Color(*argb));
  return Qnil;
}

// The unnamed argument is the depth limit that Marshal passes to _dump; a single colour has no
// nesting to limit.
VALUE BrushDump(VALUE self, VALUE) {
  Color color;
  SolidOf(self)->GetColor(&color);
  return RubyStringFromCString(FormatArgbFields(color.GetValue()));
}

// Wraps a finished brush without running initialize. Missing fields read as 0, so "255" loads as
// opaque black.
VALUE BrushLoad(VALUE klass, VALUE text) {
  return WrapRubyBrush(klass, ERubyBrushKind::Solid, new SolidBrush(Color(ParseArgbFields(ValueToCString(text)))));
}

// ---- LinearGradientBrush ----

LinearGradientBrush* LinearOf(VALUE self) {
  return static_cast<LinearGradientBrush*>(RubyBrushOf(self, ERubyBrushKind::LinearGradient));
}

// new(area, start colour, end colour, angle, angle scalable): nil without two Colors or an area.
VALUE LinearNew(VALUE klass, VALUE area, VALUE c1, VALUE c2, VALUE angle, VALUE scalable) {
  // These pointers lead into the two Color objects, which stay alive as arguments until the
  // colours are copied below.
  const uint32_t* start = RubyColorArgb(c1);
  const uint32_t* end = RubyColorArgb(c2);
  if (!start || !end) return Qnil;
  const REAL degrees = RubyNumber(angle);
  float rect[4];
  if (!RectFromRuby(area, 1.0f, rect)) return Qnil;
  // Only true itself makes the angle scalable; other truthy values such as 1 count as false.
  auto* brush = new LinearGradientBrush(RectF(rect[0], rect[1], rect[2], rect[3]), Color(*start), Color(*end), degrees,
                                        scalable == Qtrue);
  return WrapRubyBrush(klass, ERubyBrushKind::LinearGradient, brush);
}

VALUE LinearSetBlend(VALUE self, VALUE pairs) {
  // The receiver is checked before the vectors exist, since a Ruby exception jumps past C++
  // destructors.
  LinearGradientBrush* brush = LinearOf(self);
  std::vector<REAL> factors, positions;
  if (ReadBlendPairs(pairs, factors, positions))
    brush->SetBlend(factors.data(), positions.data(), static_cast<INT>(factors.size()));
  return Qnil;
}

VALUE LinearSetBlendTriangularShape(VALUE self, VALUE focus, VALUE scale) {
  LinearOf(self)->SetBlendTriangularShape(RubyNumber(focus), RubyNumber(scale));
  return Qnil;
}

VALUE LinearSetBlendBellShape(VALUE self, VALUE focus, VALUE scale) {
  LinearOf(self)->SetBlendBellShape(RubyNumber(focus), RubyNumber(scale));
  return Qnil;
}

VALUE LinearSetInterpolationColors(VALUE self, VALUE pairs) {
  LinearGradientBrush* brush = LinearOf(self);
  std::vector<Color> colors;
  std::vector<REAL> positions;
  // Without a usable pair the brush keeps the colours it had.
  if (ReadColorPairs(pairs, colors, positions))
    brush->SetInterpolationColors(colors.data(), positions.data(), static_cast<INT>(colors.size()));
  return Qnil;
}

// Linear gradients tile or flip in x only.
constexpr SRubyWord kLinearWrapWords[] = {
    {"flipx", WrapModeTileFlipX}, {"1", WrapModeTileFlipX}, {"flip", WrapModeTileFlipX}, {"flipxy", WrapModeTileFlipX},
};

// The word is lower-cased to match the table, so "FlipXY" selects the x flip, and so does the
// number 1 through its text. An unknown word or nil selects plain tiling.
VALUE LinearSetWrapMode(VALUE self, VALUE word) {
  LinearGradientBrush* brush = LinearOf(self);
  brush->SetWrapMode(static_cast<WrapMode>(LookupRubyWord(RubyLowerText(word), kLinearWrapWords, WrapModeTile)));
  return Qnil;
}

}  // namespace rubybrushes

void DefineBrushClasses() {
  using namespace rubybrushes;
  const VALUE brush = rb_define_class("Brush", rb_cObject);
  rb_define_alloc_func(brush, AllocBrush);
  rb_define_method(brush, "initialize", RUBY_METHOD_FUNC(BrushInitialize), -1);
  rb_define_method(brush, "initialize_copy", RUBY_METHOD_FUNC(BrushInitializeCopy), 1);
  rb_define_method(brush, "setColor", RUBY_METHOD_FUNC(BrushSetColor), 1);
  rb_define_method(brush, "_dump", RUBY_METHOD_FUNC(BrushDump), 1);
  rb_define_singleton_method(brush, "_load", RUBY_METHOD_FUNC(BrushLoad), 1);

  const VALUE linear = rb_define_class("LinearGradientBrush", rb_cObject);
  // Otherwise the class would inherit Object's allocator, and allocate could make objects without
  // a brush record, which LinearOf rejects.
  rb_undef_alloc_func(linear);
  // Replaces the usual new, so initialize is not called and nil can be returned.
  rb_define_singleton_method(linear, "new", RUBY_METHOD_FUNC(LinearNew), 5);
  rb_define_method(linear, "setBlend", RUBY_METHOD_FUNC(LinearSetBlend), 1);
  rb_define_method(linear, "setBlendTriangularShape", RUBY_METHOD_FUNC(LinearSetBlendTriangularShape), 2);
  rb_define_method(linear, "setBlendBellShape", RUBY_METHOD_FUNC(LinearSetBlendBellShape), 2);
  rb_define_method(linear, "setInterpolationColors", RUBY_METHOD_FUNC(LinearSetInterpolationColors), 1);
  rb_define_method(linear, "setWrapMode", RUBY_METHOD_FUNC(LinearSetWrapMode), 1);
  DefineBrushTransformMethods(linear, ERubyBrushKind::LinearGradient);

  DefinePatternBrushClasses();
}
