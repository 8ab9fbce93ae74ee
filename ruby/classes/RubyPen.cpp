/*
 * Lets scripts create GDI+ pens and custom line caps as typed Ruby objects, which own the native
 * object and delete it when they are collected. A setter fetches its native object through PenOf
 * or CapOf, turns the script's value into a number, colour or table entry, applies it and answers
 * nil. Pens follow Ruby's usual allocate and initialize path and can be copied and marshalled,
 * while caps come only from their own "new". The functions at the end carry pens and caps between
 * Ruby and C++; RubyPenFromNative needs DefinePenClass to have run first.
 */
#include "ruby/classes/RubyPen.h"

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyBrushSupport.h"
#include "ruby/classes/RubyDrawStyle.h"
#include "ruby/classes/RubyGraphicsPath.h"
#include "ruby/host/RubyValues.h"
#include "ruby/host/RubyInterpreter.h"

namespace rubypen {
using namespace Gdiplus;

// Stands in wherever no colour can be had: a freshly allocated pen, a missing or unusable colour
// argument, and the dump or copy of a brush-filled pen.
constexpr ARGB kOpaqueBlack = 0xFF000000;

// ---- word tables (upper-cased text, compared whole; any other text gives the first value) ----

constexpr SRubyWord kDashStyleWords[] = {
    {"1", DashStyleDash},       {"DASH", DashStyleDash},       {"2", DashStyleDot},
    {"DOT", DashStyleDot},      {"3", DashStyleDashDot},       {"DASHDOT", DashStyleDashDot},
    {"4", DashStyleDashDotDot}, {"DASHDOTDOT", DashStyleDashDotDot},
};
// Only inset has rows; any other text, "CENTER" included, gives 0, which is PenAlignmentCenter.
constexpr SRubyWord kAlignmentWords[] = {{"1", PenAlignmentInset}, {"INSET", PenAlignmentInset}};
// End caps; start caps are the same without the last two rows (custom).
constexpr SRubyWord kLineCapWords[] = {
    {"1", LineCapSquare},         {"SQUARE", LineCapSquare},
    {"2", LineCapRound},          {"ROUND", LineCapRound},
    {"3", LineCapTriangle},       {"TRIANGLE", LineCapTriangle},
    {"16", LineCapNoAnchor},      {"NOANCHOR", LineCapNoAnchor},
    {"17", LineCapSquareAnchor},  {"SQUAREANCHOR", LineCapSquareAnchor},
    {"18", LineCapRoundAnchor},   {"ROUNDANCHOR", LineCapRoundAnchor},
    {"19", LineCapDiamondAnchor}, {"DIAMONDANCHOR", LineCapDiamondAnchor},
    {"20", LineCapArrowAnchor},   {"ARROWANCHOR", LineCapArrowAnchor},
    {"255", LineCapCustom},       {"CUSTOM", LineCapCustom},
};
// The views below cut this table by position, so row order matters: the six rows for square, round
// and triangle must stay first and the two custom rows last.
constexpr std::span<const SRubyWord> kEndCapWords(kLineCapWords);
// Without the custom rows, "CUSTOM" or "255" as a start cap is unknown text and gives the flat
// cap.
constexpr std::span<const SRubyWord> kStartCapWords = kEndCapWords.first(std::size(kLineCapWords) - 2);
// GDI+ has no square dash cap, so "1" and "SQUARE" give the flat one, value 0.
constexpr SRubyWord kDashCapWords[] = {
    {"2", DashCapRound}, {"ROUND", DashCapRound}, {"3", DashCapTriangle}, {"TRIANGLE", DashCapTriangle},
};
// Used for pens and for the strokes of custom caps. "MITER" needs no row, because LineJoinMiter is
// the 0 that unknown text gives.
constexpr SRubyWord kLineJoinWords[] = {
    {"1", LineJoinBevel}, {"BEVEL", LineJoinBevel},         {"2", LineJoinRound},
    {"ROUND", LineJoinRound}, {"3", LineJoinMiterClipped}, {"MITERCLIPPED", LineJoinMiterClipped},
};
// The stroke caps of a custom cap: the plain caps only.
constexpr std::span<const SRubyWord> kStrokeCapWords = kEndCapWords.first(6);

// Upper-cases the text and looks it up, so "dashdot" gives DashStyleDashDot. The fallback 0 suits
// each table used here because 0 is the plain choice of each GDI+ enum: solid, centre, flat or
// mitre.
int Word(VALUE value, std::span<const SRubyWord> table) { return LookupRubyWord(RubyUpperText(value), table, 0); }

// ---- CustomLineCap ----

void FreeCap(void* data) { delete static_cast<CustomLineCap*>(data); }
// Counts the wrapper object only, not the memory GDI+ holds behind it; Ruby uses the figure for
// its memory statistics.
size_t CapSize(const void*) { return sizeof(CustomLineCap); }

// Ruby identifies the type by this object's address. There is no mark function, because a cap
// refers to no Ruby values. Freeing at once during collection requires a free function that does
// not call back into Ruby, and FreeCap only deletes.
const rb_data_type_t kCapType = {
    "CustomLineCap",
    {nullptr, FreeCap, CapSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// Raises a TypeError when self is not a cap object, so the methods below need no check of their
// own. The Ruby object keeps ownership of the result.
CustomLineCap* CapOf(VALUE self) { return static_cast<CustomLineCap*>(rb_check_typeddata(self, &kCapType)); }

// The cap of an object of ours named exactly "CustomLineCap"; else null.
const CustomLineCap* CapArgument(VALUE value) {
  // Both tests are needed. The name alone would also match an unrelated class that a script gave
  // the same name, whose data must not be cast; the type alone would let subclasses in.
  if (!ClassNameIs(value, "CustomLineCap") || !rb_typeddata_is_kind_of(value, &kCapType)) return nullptr;
  return static_cast<CustomLineCap*>(DATA_PTR(value));
}

// new(fill path, stroke path, base inset): a fill path wins over a stroke path; with neither the
// cap holds no native cap and the failure status.
VALUE CapNew(VALUE klass, VALUE fill, VALUE stroke, VALUE inset) {
  const GraphicsPath* fillPath = nullptr;
  const GraphicsPath* strokePath = nullptr;
  // The choice goes by class name, not by whether a path is found: if fill is a GraphicsPath for
  // which RubyPathNative returns null, the stroke argument is still not tried.
  if (ClassNameIs(fill, "GraphicsPath"))
    fillPath = RubyPathNative(fill);
  else if (ClassNameIs(stroke, "GraphicsPath"))
    strokePath = RubyPathNative(stroke);
  // The object is wrapped whether or not GDI+ accepted the paths; RubyCustomLineCapNative later
  // sorts out those without a native cap.
  auto* cap = new CustomLineCap(fillPath, strokePath, LineCapFlat, RubyNumber(inset));
  return TypedData_Wrap_Struct(klass, &kCapType, cap);
}

VALUE CapSetWidthScale(VALUE self, VALUE scale) {
  CapOf(self)->SetWidthScale(RubyNumber(scale));
  return Qnil;
}

// Anchors are not in this table and turn flat: "round" and "ROUNDANCHOR" give LineCapRound and
// LineCapFlat.
VALUE CapSetStrokeCaps(VALUE self, VALUE start, VALUE end) {
  CustomLineCap* cap = CapOf(self);
  cap->SetStrokeCaps(static_cast<LineCap>(Word(start, kStrokeCapWords)), static_cast<LineCap>(Word(end, kStrokeCapWords)));
  return Qnil;
}

// Takes the same words as a pen's setLineJoin, with mitre for unknown text.
VALUE CapSetStrokeJoin(VALUE self, VALUE join) {
  CustomLineCap* cap = CapOf(self);
  cap->SetStrokeJoin(static_cast<LineJoin>(Word(join, kLineJoinWords)));
  return Qnil;
}

// ---- Pen ----

void FreePen(void* data) { delete static_cast<Pen*>(data); }
size_t PenSize(const void*) { return sizeof(Pen); }

// Separate from kCapType so that rb_check_typeddata tells pens and caps apart; the garbage
// collection rules are the same.
const rb_data_type_t kPenType = {
    "Pen",
    {nullptr, FreePen, PenSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// Nil until DefinePenClass sets it. RubyPenFromNative is called without a receiver and takes the
// class from here.
VALUE g_penClass = Qnil;

Pen* PenOf(VALUE self) { return static_cast<Pen*>(rb_check_typeddata(self, &kPenType)); }

// The native pen exists before initialize runs, so an object from allocate, or from a subclass
// whose initialize does not call super, still has one. It also gives dup a target for
// PenInitializeCopy.
VALUE AllocPen(VALUE klass) { return TypedData_Wrap_Struct(klass, &kPenType, new Pen(Color(kOpaqueBlack), 1.0f)); }

// The colour a dump or a copy takes: the solid colour, opaque black for a pen filled by a brush.
ARGB PenSolidColor(const Pen& pen) {
  if (pen.GetPenType() != PenTypeSolidColor) return kOpaqueBlack;
  // Preset so that the result is defined even if GetColor fails and writes nothing.
  Color color(kOpaqueBlack);
  pen.GetColor(&color);
  return color.GetValue();
}

// Both arguments are optional and further ones are ignored: no arguments give opaque black at
// width 1. The arguments are read before the pen is touched.
VALUE PenInitialize(int argc, VALUE* argv, VALUE self) {
  Pen* pen = PenOf(self);
  const uint32_t* argb = argc > 0 ? RubyColorArgb(argv[0]) : nullptr;
  const REAL width = argc > 1 ? RubyNumber(argv[1]) : 1.0f;
  pen->SetColor(Color(argb ? *argb : kOpaqueBlack));
  pen->SetWidth(width);
  return self;
}

// Carries over colour and width only. Dash style, caps, joins and transform stay as AllocPen made
// them, and a brush-filled pen becomes opaque black. RubyPenFromNative, by contrast, clones the
// whole pen.
VALUE PenInitializeCopy(VALUE self, VALUE source) {
  const Pen* from = PenOf(source);
  Pen* to = PenOf(self);
  to->SetColor(Color(PenSolidColor(*from)));
  to->SetWidth(from->GetWidth());
  return self;
}

// Called by Marshal, whose depth argument is ignored. The text is the colour fields followed by a
// colon and the width with six decimals, so a width of 2.5 ends in ":2.500000". PenLoad must read
// the same layout.
VALUE PenDump(VALUE self, VALUE) {
  const Pen* pen = PenOf(self);
  const CString text = FormatArgbFields(PenSolidColor(*pen)) + FormatCLocale(":%f", pen->GetWidth());
  return RubyStringFromCString(text);
}

// Reverses PenDump: the colour parser leaves what follows the colour in rest, and the width is
// read from there. The object is built directly on klass, so a subclass loads as itself and
// initialize does not run.
VALUE PenLoad(VALUE klass, VALUE text) {
  CString rest;
  const ARGB argb = ParseArgbFields(ValueToCString(text), &rest);
  const REAL width = static_cast<REAL>(ParseDoubleCLocale(rest));
  return TypedData_Wrap_Struct(klass, &kPenType, new Pen(Color(argb), width));
}

VALUE PenSetWidth(VALUE self, VALUE width) {
  Pen* pen = PenOf(self);
  // The conversion finishes before SetWidth is called, so the old width survives the error.
  pen->SetWidth(static_cast<REAL>(rb_num2dbl(width)));  // TypeError for non-numbers
  return Qnil;
}

// A value that is no colour leaves the pen as it is, unlike in PenInitialize, where it means
// black.
VALUE PenSetColor(VALUE self, VALUE color) {
  Pen* pen = PenOf(self);
  if (const uint32_t* argb = RubyColorArgb(color)) pen->SetColor(Color(*argb));
  return Qnil;
}

// The brush as it draws at scale 1 (gradient and texture brushes as scaled copies); the pen keeps
// its own copy, so the style's copies go when this returns.
VALUE PenSetBrush(VALUE self, VALUE brush) {
  Pen* pen = PenOf(self);
  ScaledDrawStyle style;
  MakeScaledDrawStyle(brush, 1.0f, style);
  // A value that yields no brush leaves the pen's current fill alone.
  if (style.brush) pen->SetBrush(style.brush);
  return Qnil;
}

// "dot" and "2" both give DashStyleDot; "SOLID" has no row and reaches solid through the fallback.
VALUE PenSetDashStyle(VALUE self, VALUE word) {
  Pen* pen = PenOf(self);
  pen->SetDashStyle(static_cast<DashStyle>(Word(word, kDashStyleWords)));
  return Qnil;
}

VALUE PenSetAlignment(VALUE self, VALUE word) {
  Pen* pen = PenOf(self);
  pen->SetAlignment(static_cast<PenAlignment>(Word(word, kAlignmentWords)));
  return Qnil;
}

// "CUSTOM" passes only the enum value; a cap shape is supplied through setCustomEndCap.
VALUE PenSetEndCap(VALUE self, VALUE word) {
  Pen* pen = PenOf(self);
  pen->SetEndCap(static_cast<LineCap>(Word(word, kEndCapWords)));
  return Qnil;
}

VALUE PenSetStartCap(VALUE self, VALUE word) {
  Pen* pen = PenOf(self);
  pen->SetStartCap(static_cast<LineCap>(Word(word, kStartCapWords)));
  return Qnil;
}

// Anything that CapArgument turns down is ignored, and the pen keeps its current cap.
VALUE PenSetCustomEndCap(VALUE self, VALUE cap) {
  Pen* pen = PenOf(self);
  if (const CustomLineCap* c = CapArgument(cap)) pen->SetCustomEndCap(c);
  return Qnil;
}

VALUE PenSetCustomStartCap(VALUE self, VALUE cap) {
  Pen* pen = PenOf(self);
  if (const CustomLineCap* c = CapArgument(cap)) pen->SetCustomStartCap(c);
  return Qnil;
}

VALUE PenSetDashCap(VALUE self, VALUE word) {
  Pen* pen = PenOf(self);
  pen->SetDashCap(static_cast<DashCap>(Word(word, kDashCapWords)));
  return Qnil;
}

VALUE PenSetLineJoin(VALUE self, VALUE word) {
  Pen* pen = PenOf(self);
  pen->SetLineJoin(static_cast<LineJoin>(Word(word, kLineJoinWords)));
  return Qnil;
}

// Matters only for mitre joins, where it limits how far a sharp corner may reach.
VALUE PenSetMiterLimit(VALUE self, VALUE limit) {
  PenOf(self)->SetMiterLimit(RubyNumber(limit));
  return Qnil;
}

// Scales build up, since each one is multiplied into the current transform: (2, 1) called twice
// gives 4 by 1 until resetTransform. Prepending makes the new scale act before the earlier ones.
VALUE PenScaleTransform(VALUE self, VALUE sx, VALUE sy) {
  PenOf(self)->ScaleTransform(RubyNumber(sx), RubyNumber(sy), MatrixOrderPrepend);
  return Qnil;
}

VALUE PenResetTransform(VALUE self) {
  PenOf(self)->ResetTransform();
  return Qnil;
}

// The width is stored in single precision, so a width set to 0.1 reads back as about
// 0.10000000149.
VALUE PenGetWidth(VALUE self) { return DBL2NUM(PenOf(self)->GetWidth()); }

}  // namespace rubypen

// The allocator is removed so that CapNew is the one way to a cap. It takes exactly three
// arguments, so a script passes nil for a path it does not want.
void DefineCustomLineCapClass() {
  using namespace rubypen;
  const VALUE cap = rb_define_class("CustomLineCap", rb_cObject);
  rb_undef_alloc_func(cap);
  rb_define_singleton_method(cap, "new", RUBY_METHOD_FUNC(CapNew), 3);
  rb_define_method(cap, "setWidthScale", RUBY_METHOD_FUNC(CapSetWidthScale), 1);
  rb_define_method(cap, "setStrokeCaps", RUBY_METHOD_FUNC(CapSetStrokeCaps), 2);
  rb_define_method(cap, "setStrokeJoin", RUBY_METHOD_FUNC(CapSetStrokeJoin), 1);
}

void DefinePenClass() {
  using namespace rubypen;
  const VALUE pen = rb_define_class("Pen", rb_cObject);
  g_penClass = pen;
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::Pen, pen);
  // Keeps the standard "new", which calls AllocPen and then initialize; dup and clone also depend
  // on this allocator.
  rb_define_alloc_func(pen, AllocPen);
  rb_define_method(pen, "initialize", RUBY_METHOD_FUNC(PenInitialize), -1);
  rb_define_method(pen, "initialize_copy", RUBY_METHOD_FUNC(PenInitializeCopy), 1);
  rb_define_method(pen, "_dump", RUBY_METHOD_FUNC(PenDump), 1);
  rb_define_singleton_method(pen, "_load", RUBY_METHOD_FUNC(PenLoad), 1);
  rb_define_method(pen, "setWidth", RUBY_METHOD_FUNC(PenSetWidth), 1);
  rb_define_method(pen, "setColor", RUBY_METHOD_FUNC(PenSetColor), 1);
  rb_define_method(pen, "setBrush", RUBY_METHOD_FUNC(PenSetBrush), 1);
  rb_define_method(pen, "setDashStyle", RUBY_METHOD_FUNC(PenSetDashStyle), 1);
  rb_define_method(pen, "setAlignment", RUBY_METHOD_FUNC(PenSetAlignment), 1);
  rb_define_method(pen, "setEndCap", RUBY_METHOD_FUNC(PenSetEndCap), 1);
  rb_define_method(pen, "setStartCap", RUBY_METHOD_FUNC(PenSetStartCap), 1);
  rb_define_method(pen, "setCustomEndCap", RUBY_METHOD_FUNC(PenSetCustomEndCap), 1);
  rb_define_method(pen, "setCustomStartCap", RUBY_METHOD_FUNC(PenSetCustomStartCap), 1);
  rb_define_method(pen, "setDashCap", RUBY_METHOD_FUNC(PenSetDashCap), 1);
  rb_define_method(pen, "setLineJoin", RUBY_METHOD_FUNC(PenSetLineJoin), 1);
  rb_define_method(pen, "setMiterLimit", RUBY_METHOD_FUNC(PenSetMiterLimit), 1);
  rb_define_method(pen, "scaleTransform", RUBY_METHOD_FUNC(PenScaleTransform), 2);
  rb_define_method(pen, "resetTransform", RUBY_METHOD_FUNC(PenResetTransform), 0);
  rb_define_method(pen, "getWidth", RUBY_METHOD_FUNC(PenGetWidth), 0);
}

VALUE RubyPenFromNative(const Gdiplus::Pen* pen) {
  using namespace rubypen;
  if (!pen || NIL_P(g_penClass)) return Qnil;
  // Cloned because the Ruby object deletes its pen when collected; the caller's pen stays the
  // caller's.
  Gdiplus::Pen* copy = pen->Clone();
  if (!copy) return Qnil;
  return TypedData_Wrap_Struct(g_penClass, &kPenType, copy);
}

// The result is borrowed: it lives only as long as the Ruby object, and the caller must not delete
// it.
Gdiplus::Pen* RubyPenNative(VALUE value) {
  using namespace rubypen;
  if (!ClassNameIs(value, "Pen") || !rb_typeddata_is_kind_of(value, &kPenType)) return nullptr;
  return static_cast<Gdiplus::Pen*>(DATA_PTR(value));
}

Gdiplus::CustomLineCap* RubyCustomLineCapNative(VALUE value) {
  using namespace rubypen;
  const CustomLineCap* cap = CapArgument(value);
  // Drops caps that GDI+ rejected at creation. The const_cast only undoes the const that
  // CapArgument adds; CapNew creates the cap as a non-const object.
  return cap && cap->Native() ? const_cast<CustomLineCap*>(cap) : nullptr;
}
