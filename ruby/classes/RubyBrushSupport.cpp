/*
 * Keeps the native side of every script brush: a Ruby object wraps a heap record that owns one
 * GDI+ brush, tagged with the typed-data description of its kind. WrapRubyBrush builds that pair
 * and the garbage collector takes it apart. Methods get their receiver's brush through
 * RubyBrushOf, which raises on a wrong object, while code holding an arbitrary value asks
 * RubyBrushNative and gets null instead. The remaining helpers turn script arguments into words,
 * colours and blend arrays that GDI+ calls accept.
 */
#include "ruby/classes/RubyBrushSupport.h"

#include "ruby/classes/RubyColor.h"
#include "ruby/host/RubyValues.h"

CString RubyUpperText(VALUE value) {
  CString text = ValueToCString(value);
  text.MakeUpper();
  return text;
}

CString RubyLowerText(VALUE value) {
  CString text = ValueToCString(value);
  text.MakeLower();
  return text;
}

// Rows are tried in order and the first match wins. The comparison is case-sensitive, so a table
// must spell its words in the case the caller folded the text to.
int LookupRubyWord(const CString& text, std::span<const SRubyWord> table, int fallback) {
  for (const SRubyWord& row : table)
    if (text == row.word) return row.value;
  return fallback;
}

SRubyBrushRecord::~SRubyBrushRecord() { delete brush; }

namespace rubybrushsupport {
using namespace Gdiplus;

// Runs when the collector frees the script object; deleting the record also deletes its brush.
void FreeBrushRecord(void* data) { delete static_cast<SRubyBrushRecord*>(data); }

// An estimate for Ruby's memory reporting: the brush counts with the size of the base class,
// whatever its kind.
size_t BrushRecordSize(const void*) { return sizeof(SRubyBrushRecord) + sizeof(Brush); }

constexpr rb_data_type_t MakeBrushType(const char* name) {
  // There is no mark function because the record holds no Ruby values. Freeing immediately means
  // the free function runs during the sweep, so it must not call back into Ruby; FreeBrushRecord
  // only deletes.
  return rb_data_type_t{name, {nullptr, FreeBrushRecord, BrushRecordSize, nullptr, {nullptr}}, nullptr, nullptr,
                        RUBY_TYPED_FREE_IMMEDIATELY};
}

// Ruby tells typed data apart by the address of its description, so these entries must exist once
// and stay in place. Their order must match the indexes in RubyBrushDataType.
const rb_data_type_t kBrushTypes[] = {
    MakeBrushType("Brush"),          MakeBrushType("LinearGradientBrush"), MakeBrushType("PathGradientBrush"),
    MakeBrushType("TextureBrush"),   MakeBrushType("HatchBrush"),
};

}  // namespace rubybrushsupport

const rb_data_type_t* RubyBrushDataType(ERubyBrushKind kind) {
  switch (kind) {
    case ERubyBrushKind::Solid: return &rubybrushsupport::kBrushTypes[0];
    case ERubyBrushKind::LinearGradient: return &rubybrushsupport::kBrushTypes[1];
    case ERubyBrushKind::PathGradient: return &rubybrushsupport::kBrushTypes[2];
    case ERubyBrushKind::Texture: return &rubybrushsupport::kBrushTypes[3];
    case ERubyBrushKind::Hatch: return &rubybrushsupport::kBrushTypes[4];
    // None has no description, so WrapRubyBrush and RubyBrushOf must be given one of the five real
    // kinds.
    case ERubyBrushKind::None: break;
  }
  return nullptr;
}

// The record takes over the brush: the caller must not delete it or wrap it a second time, or it
// would be freed twice.
VALUE WrapRubyBrush(VALUE klass, ERubyBrushKind kind, Gdiplus::Brush* brush) {
  auto* record = new SRubyBrushRecord();
  record->brush = brush;
  return TypedData_Wrap_Struct(klass, RubyBrushDataType(kind), record);
}

Gdiplus::Brush* RubyBrushOf(VALUE self, ERubyBrushKind kind) {
  return static_cast<SRubyBrushRecord*>(rb_check_typeddata(self, RubyBrushDataType(kind)))->brush;
}

ERubyBrushKind RubyBrushKind(VALUE value) {
  static const struct {
    const char* name;
    ERubyBrushKind kind;
  } kClasses[] = {
      {"Brush", ERubyBrushKind::Solid},           {"LinearGradientBrush", ERubyBrushKind::LinearGradient},
      {"PathGradientBrush", ERubyBrushKind::PathGradient}, {"TextureBrush", ERubyBrushKind::Texture},
      {"HatchBrush", ERubyBrushKind::Hatch},
  };
  // The first row whose name matches decides the answer; later rows are not tried even when the
  // type test fails.
  for (const auto& row : kClasses) {
    if (!ClassNameIs(value, row.name)) continue;
    // A class of that name that a script made in place of ours holds no brush.
    return rb_typeddata_is_kind_of(value, RubyBrushDataType(row.kind)) ? row.kind : ERubyBrushKind::None;
  }
  return ERubyBrushKind::None;
}

Gdiplus::Brush* RubyBrushNative(VALUE value) {
  const ERubyBrushKind kind = RubyBrushKind(value);
  if (kind == ERubyBrushKind::None) return nullptr;
  // Reading the data pointer unchecked is valid here because RubyBrushKind has already matched the
  // object's typed-data description.
  return static_cast<SRubyBrushRecord*>(DATA_PTR(value))->brush;
}

// Each pass shifts the earlier fields up by 8 bits, so the first ends as alpha: "255:16:32:48:x"
// gives 0xFF102030 and rest "x". When the text runs out, at stays at its end and the remaining
// fields are empty, so "255:16" gives 0xFF100000.
uint32_t ParseArgbFields(const CString& text, CString* rest) {
  const std::string& s = text.str();
  size_t at = 0;
  uint32_t argb = 0;
  for (int field = 0; field < 4; ++field) {
    const size_t colon = s.find(':', at);
    const size_t end = colon == std::string::npos ? s.size() : colon;
    const std::string piece = s.substr(at, end - at);
    // The mask keeps a field from spilling into its neighbours: 256 becomes 0 and -1 becomes 255.
    argb = (argb << 8) | (static_cast<uint32_t>(ParseInt32Saturated(piece.c_str())) & 0xFFu);
    at = colon == std::string::npos ? s.size() : colon + 1;
  }
  if (rest) *rest = CString(s.substr(at));
  return argb;
}

CString FormatArgbFields(uint32_t argb) {
  return CString(FormatCLocale("%u:%u:%u:%u", argb >> 24, (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu));
}

Gdiplus::REAL RubyNumber(VALUE value) { return NumberToFloatScaled(value, 1.0f); }

const uint32_t* RubyColorArgb(VALUE value) { return RubyColorNative(value); }

// Both vectors grow together, so their lengths match and one count serves both in SetBlend. [[0.2,
// 0], nil, [1, 1]] gives factors 0.2, 1 and positions 0, 1. Whenever the result is false, both are
// empty.
bool ReadBlendPairs(VALUE pairs, std::vector<Gdiplus::REAL>& factors, std::vector<Gdiplus::REAL>& positions) {
  factors.clear();
  positions.clear();
  if (!RB_TYPE_P(pairs, T_ARRAY)) return false;
  for (long i = 0; i < RARRAY_LEN(pairs); ++i) {
    Gdiplus::PointF pair;
    if (!PointFromRuby(rb_ary_entry(pairs, i), 1.0f, pair)) continue;
    factors.push_back(pair.X);
    positions.push_back(pair.Y);
  }
  return !factors.empty();
}

bool ReadColorPairs(VALUE pairs, std::vector<Gdiplus::Color>& colors, std::vector<Gdiplus::REAL>& positions) {
  colors.clear();
  positions.clear();
  if (!RB_TYPE_P(pairs, T_ARRAY)) return false;
  for (long i = 0; i < RARRAY_LEN(pairs); ++i) {
    const VALUE pair = rb_ary_entry(pairs, i);
    if (!RB_TYPE_P(pair, T_ARRAY) || RARRAY_LEN(pair) < 2) continue;
    const uint32_t* argb = RubyColorArgb(rb_ary_entry(pair, 0));
    if (!argb) continue;
    colors.emplace_back(*argb);
    // A second element that is not a number doesn't drop the pair; its colour is kept at position
    // 0.
    positions.push_back(RubyNumber(rb_ary_entry(pair, 1)));
  }
  return !colors.empty();
}

namespace rubybrushsupport {
using namespace Gdiplus;

// Transform methods, one instantiation per brush class; all prepend and return nil.
template <ERubyBrushKind K>
VALUE BrushRotateTransform(VALUE self, VALUE angle) {
  // Ruby hands a method only the receiver and its arguments, so the kind to check against is fixed
  // at compile time through K. A record without a brush makes the call do nothing.
  if (Brush* b = RubyBrushOf(self, K)) b->RotateTransform(RubyNumber(angle), MatrixOrderPrepend);
  return Qnil;
}
template <ERubyBrushKind K>
VALUE BrushScaleTransform(VALUE self, VALUE sx, VALUE sy) {
  // Prepending makes the new step act before the older ones: after translateTransform(10, 0),
  // scaleTransform(2, 2) takes x = 1 to 2 and then to 12.
  if (Brush* b = RubyBrushOf(self, K)) b->ScaleTransform(RubyNumber(sx), RubyNumber(sy), MatrixOrderPrepend);
  return Qnil;
}
template <ERubyBrushKind K>
VALUE BrushTranslateTransform(VALUE self, VALUE dx, VALUE dy) {
  if (Brush* b = RubyBrushOf(self, K)) b->TranslateTransform(RubyNumber(dx), RubyNumber(dy), MatrixOrderPrepend);
  return Qnil;
}
template <ERubyBrushKind K>
VALUE BrushResetTransform(VALUE self) {
  if (Brush* b = RubyBrushOf(self, K)) b->ResetTransform();
  return Qnil;
}

template <ERubyBrushKind K>
void DefineTransforms(VALUE klass) {
  // The last number is the argument count Ruby enforces; it must equal the function's parameters
  // after self.
  rb_define_method(klass, "rotateTransform", RUBY_METHOD_FUNC(BrushRotateTransform<K>), 1);
  rb_define_method(klass, "scaleTransform", RUBY_METHOD_FUNC(BrushScaleTransform<K>), 2);
  rb_define_method(klass, "translateTransform", RUBY_METHOD_FUNC(BrushTranslateTransform<K>), 2);
  rb_define_method(klass, "resetTransform", RUBY_METHOD_FUNC(BrushResetTransform<K>), 0);
}

}  // namespace rubybrushsupport

void DefineBrushTransformMethods(VALUE klass, ERubyBrushKind kind) {
  using rubybrushsupport::DefineTransforms;
  switch (kind) {
    case ERubyBrushKind::LinearGradient: DefineTransforms<ERubyBrushKind::LinearGradient>(klass); break;
    case ERubyBrushKind::PathGradient: DefineTransforms<ERubyBrushKind::PathGradient>(klass); break;
    case ERubyBrushKind::Texture: DefineTransforms<ERubyBrushKind::Texture>(klass); break;
    // Solid and hatch brushes get no transform methods.
    default: break;
  }
}
