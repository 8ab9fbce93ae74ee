/*
 * Gives scripts three wrapped native objects: a list of coloured line spans, a GDI+ font and a
 * GDI+ string format. Font and StringFormat objects own their native object, accept settings as
 * integers or as loose words, and pass through Marshal as colon-separated text that _dump writes
 * and _load splits with Field. A LineFormat object merely borrows the caller's lines, and its
 * methods test for null because the caller detaches it when done. The Define functions must run
 * first: they register each class with the interpreter, where the functions that wrap native
 * objects look it up and return nil if it is absent.
 */
#include "ruby/classes/RubyFontClasses.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "platform/gdiplus/base/WideText.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"

namespace {

// ---- shared helpers ----

std::string LowerText(VALUE value) {
  // Lower case makes the word tests below ignore case. The cast to unsigned char is needed because
  // tolower is undefined for negative values, which bytes above 127 are where char is signed.
  std::string text = ValueToCString(value).str();
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

VALUE StringResult(const std::string& text) { return RubyStringFromBytes(text.data(), static_cast<long>(text.size())); }

// The ":"-separated field number index of text (the last one runs to the end, or to a further ':'
// when stop is set); empty when the text has fewer fields.
std::string Field(const std::string& text, int index, bool stopAtColon) {
  // For "Arial:12.5:3" and index 1, the loop moves start past the first colon to 6; with
  // stopAtColon the next colon at 10 ends the field, giving "12.5".
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t colon = text.find(':', start);
    if (colon == std::string::npos) return std::string();
    start = colon + 1;
  }
  const size_t end = stopAtColon ? text.find(':', start) : std::string::npos;
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// ---- LineFormat ----

struct SLineFormat {
  ColorSpanLines* lines = nullptr;  // the caller's; null once detached
};

// Deletes the small holder alone; the lines it points to belong to the caller, so collecting the
// object late does no harm to them.
void FreeLineFormat(void* data) { delete static_cast<SLineFormat*>(data); }
size_t LineFormatSize(const void*) { return sizeof(SLineFormat); }

const rb_data_type_t kLineFormatType = {
    "LineFormat",
    {nullptr, FreeLineFormat, LineFormatSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// Raises TypeError for a foreign object, but returns null for a detached one, so each caller has
// to test the result.
ColorSpanLines* LinesOf(VALUE self) {
  return static_cast<SLineFormat*>(rb_check_typeddata(self, &kLineFormatType))->lines;
}

// Starts an empty span list at the end. addSection and endLine work on this last line, so a script
// calls newLine first for each line.
VALUE LineFormatNewLine(VALUE self) {
  if (ColorSpanLines* lines = LinesOf(self)) lines->push_back(std::make_unique<CColorSpanList>());
  return Qnil;
}

// start and end are character offsets of the last line; colour is [red, green, blue, ...].
VALUE LineFormatAddSection(VALUE self, VALUE start, VALUE end, VALUE colour) {
  ColorSpanLines* lines = LinesOf(self);
  // Before the first newLine there is no line to add to, and back() on an empty vector is
  // undefined.
  if (!lines || lines->empty()) return Qnil;
  const int32_t first = NumberToInt(start);
  const int32_t last = NumberToInt(end);
  // A reversed range, a colour that is not an array or one with fewer than three entries is
  // dropped without an error; start equal to end passes.
  if (last < first || !RB_TYPE_P(colour, T_ARRAY) || RARRAY_LEN(colour) < 3) return Qnil;
  // Each component keeps its low eight bits and is not clamped: 256 becomes 0 and -1 becomes 255.
  const uint32_t red = static_cast<uint32_t>(NumberToInt(rb_ary_entry(colour, 0))) & 0xFF;
  const uint32_t green = static_cast<uint32_t>(NumberToInt(rb_ary_entry(colour, 1))) & 0xFF;
  const uint32_t blue = static_cast<uint32_t>(NumberToInt(rb_ary_entry(colour, 2))) & 0xFF;
  // Red goes in the lowest byte, the COLORREF order and not ARGB: [255, 128, 0] becomes
  // 0x000080FF.
  lines->back()->Add(first, last, red | (green << 8) | (blue << 16));
  return Qnil;
}

// Reaches the last line alone, so it must come after that line's sections and before the next
// newLine.
VALUE LineFormatEndLine(VALUE self, VALUE length) {
  ColorSpanLines* lines = LinesOf(self);
  if (lines && !lines->empty()) lines->back()->Normalize(NumberToInt(length));
  return Qnil;
}

// Afterwards addSection and endLine do nothing until newLine is called again.
VALUE LineFormatClear(VALUE self) {
  if (ColorSpanLines* lines = LinesOf(self)) lines->clear();
  return Qnil;
}

// ---- Font ----

void FreeFont(void* data) { delete static_cast<Gdiplus::Font*>(data); }
// Counts the wrapper object alone, not what the graphics library allocates behind it.
size_t FontSize(const void*) { return sizeof(Gdiplus::Font); }

const rb_data_type_t kFontType = {
    "Font",
    {nullptr, FreeFont, FontSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

Gdiplus::Font* FontOf(VALUE self) { return static_cast<Gdiplus::Font*>(rb_check_typeddata(self, &kFontType)); }

// A font of the Windows-1252 family name in pixel units; a family that cannot be made leaves the
// object without a native font (its status says why). An empty name is never looked up.
VALUE WrapNewFont(VALUE klass, const std::string& name, float size, int style) {
  Gdiplus::Font* font;
  // The cast picks the constructor that takes a family pointer. The result is a Font object whose
  // native part is missing, not a null pointer.
  if (name.empty()) font = new Gdiplus::Font(static_cast<const Gdiplus::FontFamily*>(nullptr), size, style, Gdiplus::UnitPixel);
  else font = new Gdiplus::Font(Cp1252ToUtf8(name), size, style, Gdiplus::UnitPixel);
  // From here the Ruby object owns the font, and FreeFont deletes it on collection.
  return TypedData_Wrap_Struct(klass, &kFontType, font);
}

// An Integer is the style itself; any other value is read as text: its decimal prefix when not
// 0, else the sum of the style words it contains.
int FontStyleArg(VALUE value) {
  // Taken as given, with no check that the bits are known styles.
  if (RB_INTEGER_TYPE_P(value)) return NUM2INT(value);
  const std::string text = LowerText(value);
  // "3" gives 3 at once. "Bold Italic" has no number, so the words add up to 1 + 2 = 3; "0 bold"
  // also falls through to the words and gives 1.
  if (const int number = ParseInt32Saturated(text.c_str())) return number;
  return (Contains(text, "bold") ? 1 : 0) + (Contains(text, "italic") ? 2 : 0) +
         (Contains(text, "underline") ? 4 : 0) + (Contains(text, "strikeout") ? 8 : 0);
}

// Stands in for Ruby's own new, so neither an allocator nor initialize runs. An empty name becomes
// Arial Black here, but not in FontLoad. NUM2DBL raises TypeError for a size that is not numeric.
VALUE FontNew(VALUE klass, VALUE name, VALUE size, VALUE style) {
  std::string family = ValueToCString(name).str();
  if (family.empty()) family = "Arial Black";
  const float em = static_cast<float>(NUM2DBL(size));
  const int bits = FontStyleArg(style);
  return WrapNewFont(klass, family, em, bits);
}

// "name:size:style": the family name as it was asked for (at most 31 characters), the size with
// six decimals and the style bits.
VALUE FontDump(VALUE self, VALUE) {
  const Gdiplus::Font* font = FontOf(self);
  Gdiplus::FontFamily family;
  font->GetFamily(&family);
  // Zeroed, so the name reads as empty if GetFamilyName writes nothing.
  Gdiplus::WCHAR name[32] = {};
  family.GetFamilyName(name);
  // The name goes back to Windows-1252, the reverse of the conversion in WrapNewFont. Arial at
  // 12.5 in bold italic gives "Arial:12.500000:3".
  const std::string text =
      Utf8ToCp1252(Gdiplus::WideToUtf8(name)) + FormatCLocale(":%f:%d", static_cast<double>(font->GetSize()), font->GetStyle());
  return StringResult(text);
}

// Reads what FontDump writes. Without any colon, find returns npos and the whole text is the name.
// An empty name stays empty and leads to an object without a native font.
VALUE FontLoad(VALUE klass, VALUE textValue) {
  const std::string text = ValueToCString(textValue).str();
  const std::string name = text.substr(0, text.find(':'));
  const float size = static_cast<float>(ParseDoubleCLocale(Field(text, 1, true).c_str()));
  const int style = ParseInt32Saturated(Field(text, 2, false).c_str());
  return WrapNewFont(klass, name, size, style);
}

// ---- StringFormat ----

void FreeStringFormat(void* data) { delete static_cast<Gdiplus::StringFormat*>(data); }
size_t StringFormatSize(const void*) { return sizeof(Gdiplus::StringFormat); }

const rb_data_type_t kStringFormatType = {
    "StringFormat",
    {nullptr, FreeStringFormat, StringFormatSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

Gdiplus::StringFormat* FormatOf(VALUE self) {
  return static_cast<Gdiplus::StringFormat*>(rb_check_typeddata(self, &kStringFormatType));
}

// No format flags and the neutral language; the setters or FormatLoad fill in the rest.
VALUE WrapNewFormat(VALUE klass) { return TypedData_Wrap_Struct(klass, &kStringFormatType, new Gdiplus::StringFormat(0, 0)); }

VALUE FormatNew(VALUE klass) { return WrapNewFormat(klass); }

// One flag with up to four words that select it; unused places are null.
struct SFlagWords {
  const char* words[4];
  int flag;
};
// A word matches anywhere in the text, so short stems are enough: "vertical nowrap" is found
// through "vert" and "wrap" and sets the vertical and no-wrap flags. A new word must not occur
// inside the words of another row, or both flags would be set.
const SFlagWords kFlagWords[] = {
    {{"righttoleft", "right2left", "rtol", "r2l"}, Gdiplus::StringFormatFlagsDirectionRightToLeft},
    {{"vert"}, Gdiplus::StringFormatFlagsDirectionVertical},
    {{"blackbox", "nofit"}, Gdiplus::StringFormatFlagsNoFitBlackBox},
    {{"control", "format", "unicode"}, Gdiplus::StringFormatFlagsDisplayFormatControl},
    {{"nofont", "fallback", "fontfall"}, Gdiplus::StringFormatFlagsNoFontFallback},
    {{"meas", "trail"}, Gdiplus::StringFormatFlagsMeasureTrailingSpaces},
    {{"wrap"}, Gdiplus::StringFormatFlagsNoWrap},
    {{"line", "lim"}, Gdiplus::StringFormatFlagsLineLimit},
    {{"clip"}, Gdiplus::StringFormatFlagsNoClip},
};

// Each flag counts once when the text contains any of its words.
int FlagsArg(VALUE value) {
  // An integer is the flag mask itself. Digits in a text are not parsed, unlike in FontStyleArg,
  // so "2" gives 0.
  if (RB_INTEGER_TYPE_P(value)) return NUM2INT(value);
  const std::string text = LowerText(value);
  int flags = 0;
  // The null test skips the unused places of a row, which find could not take.
  for (const SFlagWords& row : kFlagWords)
    if (std::any_of(std::begin(row.words), std::end(row.words), [&](const char* w) { return w && Contains(text, w); }))
      flags |= row.flag;
  return flags;
}

// Whole words: centre 1, far 2 ("right" for the alignment, "bottom" for the line alignment).
int AlignmentArg(VALUE value, const char* farWord) {
  // Integers pass through unchecked. Text must equal a word exactly, so "Center" gives 1 while
  // "center top" gives 0, the near alignment, as does any unknown text.
  if (RB_INTEGER_TYPE_P(value)) return NUM2INT(value);
  const std::string text = LowerText(value);
  if (text == "center" || text == "centre" || text == "middle" || text == "1") return 1;
  if (text == "far" || text == "2" || text == farWord) return 2;
  return 0;
}

int TrimmingArg(VALUE value) {
  if (RB_INTEGER_TYPE_P(value)) return NUM2INT(value);
  const std::string text = LowerText(value);
  // The order of these three steps matters: first the unit, then the ellipsis form of that unit,
  // then the path form, which overrides both. "word ellipsis" goes from 2 to 4, "ellipsis" alone
  // from 0 to 3, and "ellipsis path" ends at 5. When both units occur, "char" wins.
  int trimming = Contains(text, "char") ? 1 : Contains(text, "word") ? 2 : 0;
  if (Contains(text, "ell") || Contains(text, "dot")) trimming = trimming == 2 ? 4 : 3;
  if (Contains(text, "path") || Contains(text, "mid") || Contains(text, "cent")) trimming = 5;
  return trimming;
}

VALUE FormatSetFlags(VALUE self, VALUE value) {
  // The receiver is checked before the argument is converted, so a wrong receiver raises first.
  Gdiplus::StringFormat* format = FormatOf(self);
  format->SetFormatFlags(FlagsArg(value));
  return Qnil;
}

VALUE FormatSetAlignment(VALUE self, VALUE value) {
  Gdiplus::StringFormat* format = FormatOf(self);
  format->SetAlignment(static_cast<Gdiplus::StringAlignment>(AlignmentArg(value, "right")));
  return Qnil;
}

VALUE FormatSetLineAlignment(VALUE self, VALUE value) {
  Gdiplus::StringFormat* format = FormatOf(self);
  // Shares AlignmentArg with the horizontal setter; the far word differs, so "right" gives 0 here
  // and "bottom" gives 2.
  format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(AlignmentArg(value, "bottom")));
  return Qnil;
}

VALUE FormatSetTrimming(VALUE self, VALUE value) {
  Gdiplus::StringFormat* format = FormatOf(self);
  format->SetTrimming(static_cast<Gdiplus::StringTrimming>(TrimmingArg(value)));
  return Qnil;
}

// "flags:alignment:lineAlignment"; the trimming is not kept.
VALUE FormatDump(VALUE self, VALUE) {
  const Gdiplus::StringFormat* format = FormatOf(self);
  // Centred both ways without flags gives "0:1:1".
  return StringResult(FormatCLocale("%d:%d:%d", format->GetFormatFlags(), static_cast<int>(format->GetAlignment()),
                                    static_cast<int>(format->GetLineAlignment())));
}

VALUE FormatLoad(VALUE klass, VALUE textValue) {
  const std::string text = ValueToCString(textValue).str();
  // The object is made first and then filled, so its trimming stays as a new StringFormat has it.
  // All three fields stop at a colon, so anything after a third colon is ignored.
  VALUE object = WrapNewFormat(klass);
  Gdiplus::StringFormat* format = FormatOf(object);
  format->SetFormatFlags(ParseInt32Saturated(Field(text, 0, true).c_str()));
  format->SetAlignment(static_cast<Gdiplus::StringAlignment>(ParseInt32Saturated(Field(text, 1, true).c_str())));
  format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(ParseInt32Saturated(Field(text, 2, true).c_str())));
  return object;
}

// The data of value when it is exactly of class name and wraps type; else null.
void* NativeOf(VALUE value, const char* name, const rb_data_type_t* type) {
  // Returns null where rb_check_typeddata would raise. The wrapping checks come before
  // RTYPEDDATA_TYPE, which is valid for typed data alone. The pointer still belongs to value, so
  // it must not be deleted or used after value is collected.
  if (!ClassNameIs(value, name) || !RB_TYPE_P(value, T_DATA) || !RTYPEDDATA_P(value) || RTYPEDDATA_TYPE(value) != type)
    return nullptr;
  return RTYPEDDATA_DATA(value);
}

// Turns the 0 of a class not registered yet into nil, so callers can test it with NIL_P.
VALUE ClassOrNil(ERubyClass which) {
  VALUE klass = CRubyInterpreter::GetInstance()->GetClass(which);
  return klass == 0 ? Qnil : klass;
}

}  // namespace

void DefineLineFormatClass() {
  VALUE klass = rb_define_class("LineFormat", rb_cObject);
  // Without an allocator, a script's LineFormat.new, dup and clone raise, so no second object can
  // hold the borrowed pointer beyond the reach of DetachLineFormat.
  rb_undef_alloc_func(klass);
  rb_define_method(klass, "newLine", RUBY_METHOD_FUNC(LineFormatNewLine), 0);
  rb_define_method(klass, "addSection", RUBY_METHOD_FUNC(LineFormatAddSection), 3);
  rb_define_method(klass, "endLine", RUBY_METHOD_FUNC(LineFormatEndLine), 1);
  rb_define_method(klass, "clear", RUBY_METHOD_FUNC(LineFormatClear), 0);
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::LineFormat, klass);
}

void DefineFontClass() {
  VALUE klass = rb_define_class("Font", rb_cObject);
  rb_undef_alloc_func(klass);
  // new still works without an allocator because FontNew wraps its own native font. This also
  // rules out a Font object with no data behind it.
  rb_define_singleton_method(klass, "new", RUBY_METHOD_FUNC(FontNew), 3);
  rb_define_singleton_method(klass, "_load", RUBY_METHOD_FUNC(FontLoad), 1);
  rb_define_method(klass, "_dump", RUBY_METHOD_FUNC(FontDump), 1);
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::Font, klass);
}

void DefineStringFormatClass() {
  VALUE klass = rb_define_class("StringFormat", rb_cObject);
  rb_undef_alloc_func(klass);
  rb_define_singleton_method(klass, "new", RUBY_METHOD_FUNC(FormatNew), 0);
  // Marshal calls _load on the class with the text that _dump returned, so both formats must
  // change together.
  rb_define_singleton_method(klass, "_load", RUBY_METHOD_FUNC(FormatLoad), 1);
  rb_define_method(klass, "_dump", RUBY_METHOD_FUNC(FormatDump), 1);
  rb_define_method(klass, "setFlags", RUBY_METHOD_FUNC(FormatSetFlags), 1);
  rb_define_method(klass, "setAlignment", RUBY_METHOD_FUNC(FormatSetAlignment), 1);
  rb_define_method(klass, "setLineAlignment", RUBY_METHOD_FUNC(FormatSetLineAlignment), 1);
  rb_define_method(klass, "setTrimming", RUBY_METHOD_FUNC(FormatSetTrimming), 1);
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::StringFormat, klass);
}

VALUE RubyFontFromNative(const Gdiplus::Font* font) {
  VALUE klass = ClassOrNil(ERubyClass::Font);
  if (!font || NIL_P(klass)) return Qnil;
  // The script gets its own copy, so the caller's font may go away while the object lives on.
  Gdiplus::Font* copy = font->Clone();
  return copy ? TypedData_Wrap_Struct(klass, &kFontType, copy) : Qnil;
}

VALUE RubyStringFormatFromNative(const Gdiplus::StringFormat* format) {
  VALUE klass = ClassOrNil(ERubyClass::StringFormat);
  if (!format || NIL_P(klass)) return Qnil;
  Gdiplus::StringFormat* copy = format->Clone();
  return copy ? TypedData_Wrap_Struct(klass, &kStringFormatType, copy) : Qnil;
}

Gdiplus::Font* RubyFontNative(VALUE value) { return static_cast<Gdiplus::Font*>(NativeOf(value, "Font", &kFontType)); }

Gdiplus::StringFormat* RubyStringFormatNative(VALUE value) {
  return static_cast<Gdiplus::StringFormat*>(NativeOf(value, "StringFormat", &kStringFormatType));
}

VALUE NewLineFormatObject(ColorSpanLines* lines) {
  VALUE klass = ClassOrNil(ERubyClass::LineFormat);
  if (NIL_P(klass)) return Qnil;
  // Stores the bare pointer, so the caller must detach the object before lines is destroyed.
  return TypedData_Wrap_Struct(klass, &kLineFormatType, new SLineFormat{lines});
}

void DetachLineFormat(VALUE lineFormat) {
  // Checked without raising, so the nil that NewLineFormatObject can return may be passed in and
  // is ignored. Once lines is null, a script that kept the object gets nil from its methods.
  if (RB_TYPE_P(lineFormat, T_DATA) && RTYPEDDATA_P(lineFormat) && RTYPEDDATA_TYPE(lineFormat) == &kLineFormatType)
    static_cast<SLineFormat*>(RTYPEDDATA_DATA(lineFormat))->lines = nullptr;
}
