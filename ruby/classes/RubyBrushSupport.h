#pragma once
// What the pen and brush classes share: words matched on an argument's text, the typed record of
// each brush class, and the readers of [factor, position] and [colour, position] pairs.
#include <span>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"
#include "ruby/classes/RubyBrushes.h"

// One row of a word table: a word (or a number's decimal text) and the GDI+ value it selects.
struct SRubyWord {
  const char* word;
  int value;
};

// The argument's text (String bytes, Symbol name, to_s of others; nil gives ""), upper- or
// lower-cased.
CString RubyUpperText(VALUE value);
CString RubyLowerText(VALUE value);
// The value of the row whose word equals text as a whole; fallback when no row does.
int LookupRubyWord(const CString& text, std::span<const SRubyWord> table, int fallback);

// A brush object's record: the brush it owns (null when GDI+ could not make it).
struct SRubyBrushRecord {
  Gdiplus::Brush* brush = nullptr;
  ~SRubyBrushRecord();
};

// The typed-data description of each brush class (Solid ... Hatch; not None).
const rb_data_type_t* RubyBrushDataType(ERubyBrushKind kind);
// A new object of klass owning brush (which may be null).
VALUE WrapRubyBrush(VALUE klass, ERubyBrushKind kind, Gdiplus::Brush* brush);
// The receiver's brush; TypeError when self is not an object of that class's record. Null when the
// object holds no native brush.
Gdiplus::Brush* RubyBrushOf(VALUE self, ERubyBrushKind kind);

// Blend pairs: each element that is a point (an Array of two or more; numbers or 0) gives a factor
// and a position, clamped to +/-1e8; false when the argument is not an Array or gives no pair.
bool ReadBlendPairs(VALUE pairs, std::vector<Gdiplus::REAL>& factors, std::vector<Gdiplus::REAL>& positions);
// Colour pairs: each element that is an Array of two or more whose first element is a Color gives
// its colour and the number of its second element; false when none does.
bool ReadColorPairs(VALUE pairs, std::vector<Gdiplus::Color>& colors, std::vector<Gdiplus::REAL>& positions);
// The colour fields of a Marshal text "alpha:red:green:blue[:rest]": each field is atoi of the text
// up to the next ':' (the whole rest when none follows), low 8 bits; rest gets what follows the
// fourth field.
uint32_t ParseArgbFields(const CString& text, CString* rest = nullptr);
// "alpha:red:green:blue" of an ARGB value.
CString FormatArgbFields(uint32_t argb);
// A number argument as a float (Integer or Float; 0 for anything else).
Gdiplus::REAL RubyNumber(VALUE value);
// The ARGB of a Color object, or null for anything else.
const uint32_t* RubyColorArgb(VALUE value);

// Defines PathGradientBrush, TextureBrush and HatchBrush (after Brush and LinearGradientBrush).
void DefinePatternBrushClasses();
// Defines the transform methods (rotate, scale, translate, reset) on a gradient or texture class.
void DefineBrushTransformMethods(VALUE klass, ERubyBrushKind kind);
