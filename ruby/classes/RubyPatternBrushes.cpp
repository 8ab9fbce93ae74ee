// PathGradientBrush, TextureBrush and HatchBrush: the brushes beyond the solid and linear ones.
#include <vector>

#include "ruby/classes/RubyBitmap.h"
#include "ruby/classes/RubyBrushSupport.h"
#include "ruby/classes/RubyGraphicsPath.h"
#include "ruby/host/RubyValues.h"

namespace rubypatternbrushes {
using namespace Gdiplus;

// Wrap-mode words, lower-cased. Path gradients clamp on "notile" and the empty text; textures tile
// there (the empty text is what nil gives).
constexpr SRubyWord kWrapWords[] = {
    {"flipx", WrapModeTileFlipX}, {"1", WrapModeTileFlipX},  {"flipy", WrapModeTileFlipY}, {"2", WrapModeTileFlipY},
    {"flipxy", WrapModeTileFlipXY}, {"3", WrapModeTileFlipXY}, {"clamp", WrapModeClamp},   {"4", WrapModeClamp},
};
// The same rows as kWrapWords plus the two that clamp. Keys must be lower-case, because
// PathGradientSetWrapMode lower-cases the script's text before the lookup. A word missing here,
// such as "tile", ends at the WrapModeTile default passed there.
constexpr SRubyWord kPathGradientWrapWords[] = {
    {"flipx", WrapModeTileFlipX}, {"1", WrapModeTileFlipX},  {"flipy", WrapModeTileFlipY}, {"2", WrapModeTileFlipY},
    {"flipxy", WrapModeTileFlipXY}, {"3", WrapModeTileFlipXY}, {"clamp", WrapModeClamp},   {"4", WrapModeClamp},
    {"notile", WrapModeClamp},      {"", WrapModeClamp},
};

// ---- PathGradientBrush ----

PathGradientBrush* PathGradientOf(VALUE self) {
  // The downcast holds only because PathGradientNew wraps its brushes under this same kind; the
  // two must change together.
  return static_cast<PathGradientBrush*>(RubyBrushOf(self, ERubyBrushKind::PathGradient));
}

// new(shape): from a GraphicsPath, or from a list of points (clamped); nil for anything else.
VALUE PathGradientNew(VALUE klass, VALUE shape) {
  // The class name is tested first, so a path object never reaches the point-list reading below.
  if (ClassNameIs(shape, "GraphicsPath")) {
    // A GraphicsPath without a path of ours makes a brush that GDI+ rejected: no native brush.
    return WrapRubyBrush(klass, ERubyBrushKind::PathGradient, new PathGradientBrush(RubyPathNative(shape)));
  }
  const std::vector<PointF> points = PointListFromRuby(shape, 1.0f);
  // Stops here so that GDI+ is never handed a count of zero points.
  if (points.empty()) return Qnil;
  return WrapRubyBrush(klass, ERubyBrushKind::PathGradient,
                       new PathGradientBrush(points.data(), static_cast<INT>(points.size()), WrapModeClamp));
}

// Fills two parallel lists from the pairs and hands them over under one count, taken from the
// factors, so both lists must have the same length. If ReadBlendPairs refuses the pairs, the brush
// keeps the blend it had; the script gets nil in both cases.
VALUE PathGradientSetBlend(VALUE self, VALUE pairs) {
  PathGradientBrush* brush = PathGradientOf(self);
  std::vector<REAL> factors, positions;
  if (ReadBlendPairs(pairs, factors, positions))
    brush->SetBlend(factors.data(), positions.data(), static_cast<INT>(factors.size()));
  return Qnil;
}

// Focus and scale go to GDI+ without a range check here, and its status is dropped, so the nil
// answer does not tell the script whether the shape was taken.
VALUE PathGradientSetBlendTriangularShape(VALUE self, VALUE focus, VALUE scale) {
  PathGradientOf(self)->SetBlendTriangularShape(RubyNumber(focus), RubyNumber(scale));
  return Qnil;
}

// Works like the triangular version, with GDI+'s bell-shaped falloff in place of the linear one.
VALUE PathGradientSetBlendBellShape(VALUE self, VALUE focus, VALUE scale) {
  PathGradientOf(self)->SetBlendBellShape(RubyNumber(focus), RubyNumber(scale));
  return Qnil;
}

// The colour counterpart of PathGradientSetBlend: colours[i] belongs to positions[i], and pairs
// that ReadColorPairs refuses leave the brush unchanged.
VALUE PathGradientSetInterpolationColors(VALUE self, VALUE pairs) {
  PathGradientBrush* brush = PathGradientOf(self);
  std::vector<Color> colors;
  std::vector<REAL> positions;
  if (ReadColorPairs(pairs, colors, positions))
    brush->SetInterpolationColors(colors.data(), positions.data(), static_cast<INT>(colors.size()));
  return Qnil;
}

// The colours in order, non-colours skipped; applied only for 1 up to the brush's point count.
VALUE PathGradientSetSurroundColors(VALUE self, VALUE list) {
  PathGradientBrush* brush = PathGradientOf(self);
  if (!RB_TYPE_P(list, T_ARRAY)) return Qnil;
  std::vector<Color> colors;
  // Skipping an entry closes the gap, so later colours move forward: a list of red, a non-colour
  // and blue becomes red, blue with a count of 2.
  for (long i = 0; i < RARRAY_LEN(list); ++i)
    if (const uint32_t* argb = RubyColorArgb(rb_ary_entry(list, i))) colors.emplace_back(*argb);
  // A variable rather than a constant, because SetSurroundColors takes the count by address. For a
  // brush of 4 points, 1 to 4 colours are applied, while 0 or 5 leave the old ones in place.
  INT count = static_cast<INT>(colors.size());
  if (count >= 1 && count <= brush->GetPointCount()) brush->SetSurroundColors(colors.data(), &count);
  return Qnil;
}

// A value that is no colour is ignored without an error, and the old centre colour stays.
VALUE PathGradientSetCenterColor(VALUE self, VALUE color) {
  PathGradientBrush* brush = PathGradientOf(self);
  if (const uint32_t* argb = RubyColorArgb(color)) brush->SetCenterColor(Color(*argb));
  return Qnil;
}

// The coordinates are used as given; no scale factor is applied to them here.
VALUE PathGradientSetCenterPoint(VALUE self, VALUE x, VALUE y) {
  PathGradientOf(self)->SetCenterPoint(PointF(RubyNumber(x), RubyNumber(y)));
  return Qnil;
}

// Both factors are passed on without a range check here, and the status GDI+ returns is not
// reported to the script.
VALUE PathGradientSetFocusScales(VALUE self, VALUE sx, VALUE sy) {
  PathGradientOf(self)->SetFocusScales(RubyNumber(sx), RubyNumber(sy));
  return Qnil;
}

// Matching ignores case: "FlipX" becomes "flipx" and gives WrapModeTileFlipX. An unknown word is
// not an error; it resets the brush to plain tiling.
VALUE PathGradientSetWrapMode(VALUE self, VALUE word) {
  PathGradientBrush* brush = PathGradientOf(self);
  brush->SetWrapMode(static_cast<WrapMode>(LookupRubyWord(RubyLowerText(word), kPathGradientWrapWords, WrapModeTile)));
  return Qnil;
}

// ---- TextureBrush ----

// new(bitmap): a brush tiling the bitmap's picture (GDI+ copies it); nil for anything else.
VALUE TextureNew(VALUE klass, VALUE bitmap) {
  if (!ClassNameIs(bitmap, "Bitmap")) return Qnil;
  return WrapRubyBrush(klass, ERubyBrushKind::Texture, new TextureBrush(RubyBitmapNative(bitmap), WrapModeTile));
}

// Looks up the table without the clamp extras, so "notile" tiles here although it clamps a path
// gradient; "clamp" or "4" is the way to stop a texture from repeating.
VALUE TextureSetWrapMode(VALUE self, VALUE word) {
  auto* brush = static_cast<TextureBrush*>(RubyBrushOf(self, ERubyBrushKind::Texture));
  brush->SetWrapMode(static_cast<WrapMode>(LookupRubyWord(RubyLowerText(word), kWrapWords, WrapModeTile)));
  return Qnil;
}

// ---- HatchBrush ----

// Style words in value order from 1; every other text is style 0 (horizontal).
constexpr const char* kHatchWords[] = {
    "VERTICAL", "FORWARDDIAGONAL", "BACKWARDDIAGONAL", "CROSS", "DIAGONALCROSS", "05PERCENT", "10PERCENT",
    "20PERCENT", "25PERCENT", "30PERCENT", "40PERCENT", "50PERCENT", "60PERCENT", "70PERCENT", "75PERCENT",
    "80PERCENT", "90PERCENT", "LIGHTDOWNWARDDIAGONAL", "LIGHTUPWARDDIAGONAL", "DARKDOWNWARDDIAGONAL",
    "DARKUPWARDDIAGONAL", "WIDEDOWNWARDDIAGONAL", "WIDEUPWARDDIAGONAL", "LIGHTVERTICAL", "LIGHTHORIZONTAL",
    "NARROWVERTICAL", "NARROWHORIZONTAL", "DARKVERTICAL", "DARKHORIZONTAL", "DASHEDDOWNWARDDIAGONAL",
    "DASHEDUPWARDDIAGONAL", "DASHEDHORIZONTAL", "DASHEDVERTICAL", "SMALLCONFETTI", "LARGECONFETTI", "ZIGZAG", "WAVE",
    "DIAGONALBRICK", "HORIZONTALBRICK", "WEAVE", "PLAID", "DIVOT", "DOTTEDGRID", "DOTTEDDIAMOND", "SHINGLE",
    "TRELLIS", "SPHERE", "SMALLGRID", "SMALLCHECKERBOARD", "LARGECHECKERBOARD", "OUTLINEDDIAMOND", "SOLIDDIAMOND",
};
// HatchStyleFromText indexes the table up to HatchStyleMax - 1, so a missing word would make it
// read past the end. The check counts words only; it does not notice two that are swapped.
static_assert(std::size(kHatchWords) == HatchStyleMax, "one word per style from 1");

// Second names for styles that already have a word in kHatchWords. They sit in a table of their
// own because that one must hold exactly one word per style, at the index that gives its value.
constexpr SRubyWord kHatchAliases[] = {
    {"DOWNWARDDIAGONAL", HatchStyleForwardDiagonal},
    {"UPWARDDIAGONAL", HatchStyleBackwardDiagonal},
};

// Accepts a style by its word or by its decimal number, and expects text that is already
// upper-cased. "CROSS" stands at index 3 and so gives style 4, as does "4". "04" matches nothing,
// since std::to_string writes no leading zero, and falls through the aliases to horizontal, as do
// "0" and "HORIZONTAL".
HatchStyle HatchStyleFromText(const CString& upper) {
  for (int style = 1; style <= HatchStyleMax; ++style)
    if (upper == kHatchWords[style - 1] || upper.str() == std::to_string(style)) return static_cast<HatchStyle>(style);
  return static_cast<HatchStyle>(LookupRubyWord(upper, kHatchAliases, HatchStyleHorizontal));
}

// new(style, foreground, [background]): nil without a foreground Color; the background counts
// only as the third of exactly three arguments, else transparent black.
VALUE HatchNew(int argc, VALUE* argv, VALUE klass) {
  // The method is registered with arity -1, so Ruby lets any number of arguments through; this
  // test must come before argv[1] is read.
  if (argc < 2) return Qnil;
  const uint32_t* fore = RubyColorArgb(argv[1]);
  if (!fore) return Qnil;
  const uint32_t* back = argc == 3 ? RubyColorArgb(argv[2]) : nullptr;
  const HatchStyle style = HatchStyleFromText(RubyUpperText(argv[0]));
  // A background of 0 has alpha 0, so the gaps between the hatch lines let the picture below show.
  // A third argument that is no colour ends here too, as null.
  return WrapRubyBrush(klass, ERubyBrushKind::Hatch, new HatchBrush(style, Color(*fore), Color(back ? *back : 0u)));
}

}  // namespace rubypatternbrushes

// Registers the three classes with their allocators removed and "new" defined on the class itself.
// Scripts thus cannot get an object without a brush behind it through allocate, and "new" is free
// to answer nil. The arity given with each method must match its C++ function: a fixed number
// counts the arguments after self, and -1 means the argc, argv, self form.
void DefinePatternBrushClasses() {
  using namespace rubypatternbrushes;
  const VALUE pathGradient = rb_define_class("PathGradientBrush", rb_cObject);
  rb_undef_alloc_func(pathGradient);
  rb_define_singleton_method(pathGradient, "new", RUBY_METHOD_FUNC(PathGradientNew), 1);
  rb_define_method(pathGradient, "setBlend", RUBY_METHOD_FUNC(PathGradientSetBlend), 1);
  rb_define_method(pathGradient, "setBlendTriangularShape", RUBY_METHOD_FUNC(PathGradientSetBlendTriangularShape), 2);
  rb_define_method(pathGradient, "setBlendBellShape", RUBY_METHOD_FUNC(PathGradientSetBlendBellShape), 2);
  rb_define_method(pathGradient, "setInterpolationColors", RUBY_METHOD_FUNC(PathGradientSetInterpolationColors), 1);
  rb_define_method(pathGradient, "setSurroundColors", RUBY_METHOD_FUNC(PathGradientSetSurroundColors), 1);
  rb_define_method(pathGradient, "setCenterColor", RUBY_METHOD_FUNC(PathGradientSetCenterColor), 1);
  rb_define_method(pathGradient, "setCenterPoint", RUBY_METHOD_FUNC(PathGradientSetCenterPoint), 2);
  rb_define_method(pathGradient, "setFocusScales", RUBY_METHOD_FUNC(PathGradientSetFocusScales), 2);
  rb_define_method(pathGradient, "setWrapMode", RUBY_METHOD_FUNC(PathGradientSetWrapMode), 1);
  // The kind passed here must be the one PathGradientNew wraps with, since the shared transform
  // methods are told by it which brush to expect.
  DefineBrushTransformMethods(pathGradient, ERubyBrushKind::PathGradient);

  const VALUE texture = rb_define_class("TextureBrush", rb_cObject);
  rb_undef_alloc_func(texture);
  rb_define_singleton_method(texture, "new", RUBY_METHOD_FUNC(TextureNew), 1);
  rb_define_method(texture, "setWrapMode", RUBY_METHOD_FUNC(TextureSetWrapMode), 1);
  DefineBrushTransformMethods(texture, ERubyBrushKind::Texture);

  // Gets no setters or transform methods here: style and colours are settled in HatchNew.
  const VALUE hatch = rb_define_class("HatchBrush", rb_cObject);
  rb_undef_alloc_func(hatch);
  rb_define_singleton_method(hatch, "new", RUBY_METHOD_FUNC(HatchNew), -1);
}
