/*
 * Converts between interpreter values and the host's own types, and runs script code so that its
 * errors come back as text. Values reach scripts through ToRubyValue, which goes by a record's
 * type tag. FromRubyValue is the way back for simple values, while the Pull functions coerce a
 * script's result to the type an output wants. ProtectedCall and EvalCode catch a raise, and
 * TakeRubyError turns the pending error into a message and a line. Functions that touch
 * interpreter values need a started interpreter, and some, such as StrictInt, let a raise pass to
 * their caller.
 */
#include "ruby/host/RubyValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalogue/ConnectorDataType.h"
#include "engine/midi/MidiMessage.h"
#include "ruby/host/RubyEncoding.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyMidi.h"
#include "ruby/host/RubyStackPoison.h"

// --- Value record ---------------------------------------------------------------------------------

namespace {

// Overwrites the payload of the target without freeing it, so the target must be new or Reset. A
// Midi message is cloned because each record deletes its own; other pointers are copied as
// addresses and stay shared.
void CopyPayload(SRubyValueRecord& to, const SRubyValueRecord& from) {
  to.type = from.type;
  to.text = from.text;
  if (from.type == CT_Midi && from.payload.p)
    to.payload.p = new CMidiMessage(*static_cast<const CMidiMessage*>(from.payload.p));
  else
    to.payload.raw = from.payload.raw;
}

}  // namespace

SRubyValueRecord::SRubyValueRecord(const SRubyValueRecord& other) { CopyPayload(*this, other); }

SRubyValueRecord::SRubyValueRecord(SRubyValueRecord&& other) noexcept
    : type(other.type), payload(other.payload), text(std::move(other.text)) {
  // The source gives up its type and pointer, otherwise both destructors would delete the same
  // Midi message.
  other.type = 0;
  other.payload.raw = 0;
}

SRubyValueRecord& SRubyValueRecord::operator=(const SRubyValueRecord& other) {
  // Without this test, assigning a record to itself would free its Midi message in Reset and then
  // copy from the freed memory.
  if (this != &other) {
    Reset();
    CopyPayload(*this, other);
  }
  return *this;
}

SRubyValueRecord& SRubyValueRecord::operator=(SRubyValueRecord&& other) noexcept {
  if (this != &other) {
    Reset();
    type = other.type;
    payload = other.payload;
    text = std::move(other.text);
    other.type = 0;
    other.payload.raw = 0;
  }
  return *this;
}

SRubyValueRecord::~SRubyValueRecord() { Reset(); }

void SRubyValueRecord::Reset() {
  // Only a Midi payload is owned. Other pointer types are borrowed, so whoever supplied them must
  // keep them valid while the record is used.
  if (type == CT_Midi) delete static_cast<CMidiMessage*>(payload.p);
  type = 0;
  payload.raw = 0;
  text.Empty();
}

SRubyValueRecord SRubyValueRecord::Float(float value) {
  SRubyValueRecord r;
  r.type = CT_Float;
  r.payload.f = value;
  return r;
}

SRubyValueRecord SRubyValueRecord::Int(int32_t value) {
  SRubyValueRecord r;
  r.type = CT_Int;
  r.payload.i = value;
  return r;
}

SRubyValueRecord SRubyValueRecord::Boolean(bool value) {
  SRubyValueRecord r;
  r.type = CT_Boolean;
  r.payload.b = value ? 1 : 0;
  return r;
}

SRubyValueRecord SRubyValueRecord::String(const CString& value) {
  SRubyValueRecord r;
  r.type = CT_String;
  r.text = value;
  return r;
}

SRubyValueRecord SRubyValueRecord::Midi(const CMidiMessage& message) {
  SRubyValueRecord r;
  r.type = CT_Midi;
  r.payload.p = new CMidiMessage(message);
  return r;
}

// Stores the bare value and registers nothing with the garbage collector. A record kept in heap
// memory does not keep the object alive, so its holder has to.
SRubyValueRecord SRubyValueRecord::Value(VALUE value) {
  SRubyValueRecord r;
  r.type = CT_Value;
  r.payload.v = value;
  return r;
}

SRubyValueRecord SRubyValueRecord::InputReference(int32_t index, const CString& name) {
  SRubyValueRecord r;
  r.type = kRubyInputReference;
  r.payload.i = index;
  r.text = name;
  return r;
}

SRubyValueRecord SRubyValueRecord::Pointer(int type, void* pointer) {
  SRubyValueRecord r;
  // Midi is the exception to plain borrowing: the message is copied, and a null pointer gives an
  // empty record of type 0 rather than a Midi record without a message.
  if (type == CT_Midi) return pointer ? Midi(*static_cast<const CMidiMessage*>(pointer)) : r;
  r.type = type;
  r.payload.p = pointer;
  return r;
}

// --- Strings --------------------------------------------------------------------------------------

rb_encoding* Windows1252Encoding() {
  static rb_encoding* encoding = rb_enc_find("windows-1252");
  return encoding;
}

VALUE RubyStringFromBytes(const char* bytes, long length) {
  // Null bytes give an empty string whatever the length says, and a negative length counts as 0.
  return rb_enc_str_new(bytes ? bytes : "", bytes ? std::max(0L, length) : 0, Windows1252Encoding());
}

VALUE RubyStringFromCString(const CString& text) { return RubyStringFromBytes(text.GetString(), text.GetLength()); }

namespace {

// Takes the bytes as they are, without transcoding: a string tagged UTF-8 arrives with its UTF-8
// bytes.
CString BytesOf(VALUE string) { return CString(RSTRING_PTR(string), static_cast<int>(RSTRING_LEN(string))); }

VALUE CallToS(VALUE value) { return rb_funcall(value, rb_intern("to_s"), 0); }

bool IsInteger(VALUE value) { return RB_INTEGER_TYPE_P(value); }
bool IsFloat(VALUE value) { return RB_FLOAT_TYPE_P(value); }
bool IsString(VALUE value) { return RB_TYPE_P(value, T_STRING); }
bool IsArray(VALUE value) { return RB_TYPE_P(value, T_ARRAY); }

// The low 32 bits of any Integer, as a C cast of the whole value would give them; never raises.
int32_t IntegerLow32(VALUE value) {
  // The unsigned steps drop the high bits, so 4294967297 gives 1 and 2147483648 gives -2147483648.
  // A Bignum takes the pack call below, which yields the same two's complement low word.
  if (RB_FIXNUM_P(value)) return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(FIX2LONG(value))));
  uint32_t low = 0;
  rb_integer_pack(value, &low, 1, sizeof(low), 0, INTEGER_PACK_2COMP | INTEGER_PACK_LSWORD_FIRST | INTEGER_PACK_NATIVE_BYTE_ORDER);
  return static_cast<int32_t>(low);
}

double IntegerToDouble(VALUE value) {
  return RB_FIXNUM_P(value) ? static_cast<double>(FIX2LONG(value)) : rb_big2dbl(value);
}

// A double truncated toward zero into an int, saturating (NaN: 0).
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast, since casting a double outside the int range is
  // undefined. 3e9 gives 2147483647, and -2.7 reaches the cast and gives -2.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float NumberAtStart(const CString& text) { return static_cast<float>(ParseDoubleCLocale(text.GetString())); }

}  // namespace

// False means that to_s raised; the error is dropped and text stays empty. A to_s that returns
// something other than a String still counts as success, also with empty text.
bool ProtectedToS(VALUE value, CString& text) {
  text.Empty();
  int state = 0;
  VALUE result = rb_protect(CallToS, value, &state);
  if (state) {
    rb_set_errinfo(Qnil);
    return false;
  }
  if (IsString(result)) text = BytesOf(result);
  return true;
}

CString ValueToCString(VALUE value) {
  // Nil and false both become empty text here, so false never reaches to_s and does not read
  // "false". A failing to_s gives empty text too, and the caller cannot tell these cases apart.
  if (NIL_P(value) || value == Qfalse) return CString();
  if (IsString(value)) return BytesOf(value);
  if (RB_SYMBOL_P(value)) return BytesOf(rb_sym2str(value));
  CString text;
  ProtectedToS(value, text);
  return text;
}

// --- Record <-> interpreter value -----------------------------------------------------------------

namespace {

// A null vector becomes an empty array, not nil, so a script can iterate over an unset input.
template <typename T, typename F>
VALUE ArrayOf(const std::vector<T>* items, F make) {
  VALUE array = rb_ary_new();
  if (!items) return array;
  for (const T& item : *items) rb_ary_push(array, make(item));
  return array;
}

VALUE NewInputReference(const SRubyValueRecord& record) {
  // Builds the object through its script-side constructor with index and name, so a raise from
  // there goes on to the caller. Nil when the class is not available.
  VALUE klass = CRubyInterpreter::GetInstance()->GetClass(ERubyClass::RubyEditConnector);
  if (NIL_P(klass)) return Qnil;
  VALUE args[2] = {INT2NUM(record.payload.i), RubyStringFromCString(record.text)};
  return rb_class_new_instance(2, args, klass);
}

}  // namespace

namespace {

// Set on the Ruby thread while the classes are defined, read there afterwards.
SRubyDrawingValueMakers g_drawingMakers;

// Only a missing maker is answered here with nil; a null value pointer is handed on to the maker.
template <typename T>
VALUE Make(VALUE (*maker)(T*), T* value) {
  return maker ? maker(value) : Qnil;
}

}  // namespace

void SetRubyDrawingValueMakers(const SRubyDrawingValueMakers& makers) { g_drawingMakers = makers; }

// Types without a case, including the empty record's type 0, become nil. Arrays and areas are
// built as new Ruby arrays, so a script that changes them does not change the host's data.
VALUE ToRubyValue(const SRubyValueRecord& record) {
  switch (record.type) {
    case CT_String: return RubyStringFromCString(record.text);
    // Widening keeps the single-precision value: a stored 0.1 reaches the script as about
    // 0.100000001.
    case CT_Float: return DBL2NUM(static_cast<double>(record.payload.f));
    case CT_Int: return INT2NUM(record.payload.i);
    case CT_Midi: return record.payload.p ? NewMidiValue(*record.GetMidi()) : Qnil;
    case CT_Area: {
      VALUE array = rb_ary_new();
      if (const auto* area = static_cast<const AreaValue*>(record.payload.p)) {
        for (float v : {area->X, area->Y, area->Width, area->Height}) rb_ary_push(array, DBL2NUM(v));
      }
      return array;
    }
    case CT_Boolean: return record.payload.b ? Qtrue : Qfalse;
    case CT_FloatArray:
      return ArrayOf(static_cast<const FloatArray*>(record.payload.p), [](float v) { return DBL2NUM(v); });
    case CT_IntArray:
      return ArrayOf(static_cast<const IntArray*>(record.payload.p), [](int32_t v) { return INT2NUM(v); });
    case CT_StringArray:
      return ArrayOf(static_cast<const StringArray*>(record.payload.p),
                     [](const CString& v) { return RubyStringFromCString(v); });
    case CT_Value: return record.payload.v;
    case kRubyInputReference: return NewInputReference(record);
    // Drawing values reach scripts as objects owning copies; nil when the connector had none.
    case CT_Colour:
      return record.payload.p && g_drawingMakers.colour
                 ? g_drawingMakers.colour(*static_cast<const uint32_t*>(record.payload.p))
                 : Qnil;
    case CT_Pen: return Make(g_drawingMakers.pen, static_cast<const Gdiplus::Pen*>(record.payload.p));
    case CT_Bitmap: return Make(g_drawingMakers.bitmap, static_cast<Gdiplus::Bitmap*>(record.payload.p));
    case CT_Font: return Make(g_drawingMakers.font, static_cast<const Gdiplus::Font*>(record.payload.p));
    case CT_StringFormat:
      return Make(g_drawingMakers.stringFormat, static_cast<const Gdiplus::StringFormat*>(record.payload.p));
    default: return Qnil;
  }
}

// A Fixnum outside the two limits is refused just like a Bignum, so the cast to 32 bits in
// FromRubyValue depends on these limits.
bool IsImmediateInteger(VALUE value) {
  if (!RB_FIXNUM_P(value)) return false;
  const long v = FIX2LONG(value);
  return v >= kRubyImmediateMin && v <= kRubyImmediateMax;
}

// Nil succeeds and leaves an empty record. For anything without a simple form, such as an array, a
// symbol or a larger integer, the result is false and the record keeps its old content.
bool FromRubyValue(VALUE value, SRubyValueRecord& record) {
  if (value == Qfalse || value == Qtrue) {
    record = SRubyValueRecord::Boolean(value == Qtrue);
  } else if (NIL_P(value)) {
    record.Reset();
  } else if (IsFloat(value)) {
    record = SRubyValueRecord::Float(static_cast<float>(RFLOAT_VALUE(value)));
  } else if (IsString(value)) {
    record = SRubyValueRecord::String(BytesOf(value));
  } else if (IsImmediateInteger(value)) {
    record = SRubyValueRecord::Int(static_cast<int32_t>(FIX2LONG(value)));
  } else {
    return false;
  }
  return true;
}

// --- Numbers, points, rectangles ------------------------------------------------------------------

double NumberToDouble(VALUE value) {
  if (IsFloat(value)) return RFLOAT_VALUE(value);
  if (IsInteger(value)) return IntegerToDouble(value);
  return 0.0;
}

// Integers wrap while Floats saturate: 4294967296 gives 0, but 4294967296.0 gives 2147483647.
int32_t NumberToInt(VALUE value) {
  if (IsInteger(value)) return IntegerLow32(value);
  if (IsFloat(value)) return TruncateToInt(RFLOAT_VALUE(value));
  return 0;
}

float NumberToFloatScaled(VALUE value, float scale) {
  if (IsFloat(value)) return static_cast<float>(RFLOAT_VALUE(value)) * scale;
  if (IsInteger(value)) return static_cast<float>(IntegerToDouble(value)) * scale;
  return 0.0f;
}

// Elements past the second are ignored and non-numbers count as 0. The limit applies after
// scaling: [3, 4.5] at scale 2 gives (6, 9), and larger results stop at 1e8 either way. On false
// the point is untouched.
bool PointFromRuby(VALUE value, float scale, Gdiplus::PointF& point) {
  if (!IsArray(value) || RARRAY_LEN(value) < 2) return false;
  constexpr float kLimit = 1e8f;
  point.X = std::clamp(NumberToFloatScaled(rb_ary_entry(value, 0), scale), -kLimit, kLimit);
  point.Y = std::clamp(NumberToFloatScaled(rb_ary_entry(value, 1), scale), -kLimit, kLimit);
  return true;
}

std::vector<Gdiplus::PointF> PointArrayFromRuby(VALUE value, float scale) {
  std::vector<Gdiplus::PointF> points;
  // The first element decides whether this is a list of points at all: [1, [2, 3]] gives nothing
  // here, while PointListFromRuby skips the 1 and returns the point (2, 3).
  if (!IsArray(value) || RARRAY_LEN(value) < 1 || !IsArray(rb_ary_entry(value, 0))) return points;
  for (long i = 0; i < RARRAY_LEN(value); ++i) {
    Gdiplus::PointF point;
    if (PointFromRuby(rb_ary_entry(value, i), scale, point)) points.push_back(point);
  }
  return points;
}

std::vector<Gdiplus::PointF> PointListFromRuby(VALUE value, float scale) {
  std::vector<Gdiplus::PointF> points;
  if (!IsArray(value)) return points;
  for (long i = 0; i < RARRAY_LEN(value); ++i) {
    Gdiplus::PointF point;
    if (PointFromRuby(rb_ary_entry(value, i), scale, point)) points.push_back(point);
  }
  return points;
}

// Unlike points, the four numbers are not limited after scaling. A shorter array or another type
// leaves rect untouched.
bool RectFromRuby(VALUE value, float scale, float rect[4]) {
  if (!IsArray(value) || RARRAY_LEN(value) < 4) return false;
  for (int i = 0; i < 4; ++i) rect[i] = NumberToFloatScaled(rb_ary_entry(value, i), scale);
  return true;
}

namespace {

int32_t IntElement(VALUE item) {
  if (IsFloat(item)) return TruncateToInt(RFLOAT_VALUE(item));
  if (IsInteger(item)) return IntegerLow32(item);
  if (IsString(item)) return ParseInt32Saturated(BytesOf(item).GetString());
  if (item == Qtrue) return 1;
  return 0;
}

}  // namespace

// Each element yields one entry, so positions are kept: [1.9, nil, true] gives 1, 0, 1. A value
// that is no array returns false without clearing out.
bool IntArrayFromRuby(VALUE value, std::vector<int32_t>& out) {
  if (!IsArray(value)) return false;
  out.clear();
  for (long i = 0; i < RARRAY_LEN(value); ++i) out.push_back(IntElement(rb_ary_entry(value, i)));
  return true;
}

// Compares the object's own class name exactly, so an instance of a subclass does not match.
bool ClassNameIs(VALUE value, const char* name) {
  const char* own = rb_obj_classname(value);
  return own && name && std::string_view(own) == name;
}

std::vector<CString> SingletonMethodNames(VALUE object) {
  std::vector<CString> names;
  // True also asks for methods that came from modules the object was extended with. Private
  // methods are not in this list.
  VALUE all = Qtrue;
  VALUE list = rb_obj_singleton_methods(1, &all, object);
  for (long i = 0; i < RARRAY_LEN(list); ++i) {
    VALUE name = rb_ary_entry(list, i);
    if (RB_SYMBOL_P(name)) names.push_back(BytesOf(rb_sym2str(name)));
  }
  return names;
}

namespace {

struct SUndefine {
  VALUE object;
  const std::vector<CString>* keep;
};

VALUE UndefineThunk(VALUE arg) {
  const auto* job = reinterpret_cast<const SUndefine*>(arg);
  VALUE singleton = rb_singleton_class(job->object);
  for (const CString& name : SingletonMethodNames(job->object)) {
    if (std::find(job->keep->begin(), job->keep->end(), name) != job->keep->end()) continue;
    // Undefining blocks the name on this object: a call then fails even if its class has a method
    // of that name. RemoveSingletonMethods instead lets the class's method show through again.
    rb_undef(singleton, rb_intern(name.GetString()));
  }
  return Qnil;
}

}  // namespace

// The job lives on this stack frame, which is enough because rb_protect returns before it goes. A
// raise ends the loop at that name, leaves the later ones defined and is dropped.
void UndefineSingletonMethods(VALUE object, const std::vector<CString>& keep) {
  SUndefine job{object, &keep};
  int state = 0;
  rb_protect(UndefineThunk, reinterpret_cast<VALUE>(&job), &state);
  if (state) rb_set_errinfo(Qnil);
}

namespace {

VALUE RemoveSingletonThunk(VALUE object) {
  // Listed through the C functions: a method call on the singleton class would itself leave a
  // cache entry that keeps it.
  const VALUE singleton = rb_singleton_class(object);
  // False limits the lists to methods defined on the singleton class itself; removing an inherited
  // one would raise and end the loop.
  const VALUE own = Qfalse;
  // Two lists are needed because the first holds public and protected methods and leaves out
  // private ones.
  for (auto list : {&rb_class_instance_methods, &rb_class_private_instance_methods}) {
    const VALUE names = list(1, &own, singleton);
    for (long i = 0; i < RARRAY_LEN(names); ++i) {
      const VALUE name = rb_ary_entry(names, i);
      if (RB_SYMBOL_P(name)) rb_remove_method_id(singleton, rb_sym2id(name));
    }
  }
  return Qnil;
}

}  // namespace

void RemoveSingletonMethods(VALUE object) {
  int state = 0;
  rb_protect(RemoveSingletonThunk, object, &state);
  if (state) rb_set_errinfo(Qnil);
}

// Raises where NumberToInt would give a substitute: nil is a TypeError and 2147483648 a
// RangeError, while 3.9 still gives 3. Call it only where a raise may pass through.
int32_t StrictInt(VALUE value) { return NUM2INT(value); }

// --- Output pulls ---------------------------------------------------------------------------------

bool PullNeedsToS(VALUE value, ERubyPull pull) {
  switch (pull) {
    case ERubyPull::Int: return !IsInteger(value) && value != Qtrue && value != Qfalse;
    case ERubyPull::Float: return !IsFloat(value) && value != Qtrue && value != Qfalse;
    case ERubyPull::String: return !IsString(value);
    default: return false;
  }
}

// Differs from Ruby's own truth: 0 and 0.0 are false here, and so are strings, arrays and other
// objects.
bool PullBoolean(VALUE value) {
  if (value == Qtrue) return true;
  if (IsInteger(value)) return RB_FIXNUM_P(value) ? FIX2LONG(value) != 0 : true;  // a Bignum is never 0
  if (IsFloat(value)) return RFLOAT_VALUE(value) != 0.0;
  return false;
}

// A Float is read from its text, not through TruncateToInt, and so is nil. Integers keep their low
// 32 bits.
int32_t PullInt(VALUE value, const CString& toS) {
  if (IsInteger(value)) return IntegerLow32(value);
  if (value == Qtrue) return 1;
  if (value == Qfalse) return 0;
  return ParseInt32Saturated(toS.GetString());
}

// An Integer is not taken directly but parsed from its text, which is why PullNeedsToS asks for
// to_s on it.
float PullFloat(VALUE value, const CString& toS) {
  if (IsFloat(value)) return static_cast<float>(RFLOAT_VALUE(value));
  if (value == Qtrue) return 1.0f;
  if (value == Qfalse) return 0.0f;
  return NumberAtStart(toS);
}

CString PullString(VALUE value, const CString& toS) { return IsString(value) ? BytesOf(value) : toS; }

// Gives an area for any value: missing or non-numeric elements stay 0 and extra ones are ignored,
// so [10, 20] gives 10, 20, 0, 0. Strings are not parsed here, unlike in PullFloatArray.
AreaValue PullArea(VALUE value) {
  float v[4] = {0, 0, 0, 0};
  if (IsArray(value)) {
    const long n = std::min(4L, static_cast<long>(RARRAY_LEN(value)));
    for (long i = 0; i < n; ++i) {
      VALUE item = rb_ary_entry(value, i);
      if (IsFloat(item) || IsInteger(item)) v[i] = static_cast<float>(NumberToDouble(item));
    }
  }
  return AreaValue(v[0], v[1], v[2], v[3]);
}

FloatArray PullFloatArray(VALUE value) {
  FloatArray out;
  if (!IsArray(value)) return out;
  for (long i = 0; i < RARRAY_LEN(value); ++i) {
    VALUE item = rb_ary_entry(value, i);
    // Every element adds one entry, with 0 for nil, false and other objects, so indexes match the
    // script's array.
    if (IsFloat(item) || IsInteger(item))
      out.push_back(static_cast<float>(NumberToDouble(item)));
    else if (IsString(item))
      out.push_back(NumberAtStart(BytesOf(item)));
    else
      out.push_back(item == Qtrue ? 1.0f : 0.0f);
  }
  return out;
}

IntArray PullIntArray(VALUE value) {
  IntArray out;
  IntArrayFromRuby(value, out);
  return out;
}

StringArray PullStringArray(VALUE value, bool displayExactFloats) {
  StringArray out;
  if (!IsArray(value)) return out;
  for (long i = 0; i < RARRAY_LEN(value); ++i) {
    VALUE item = rb_ary_entry(value, i);
    if (IsFloat(item)) {
      // Narrowed to single precision before printing, so 16777217.0 is printed from 16777216. For
      // 1234567.0 the short form is 1.23457e+06 and the exact form 1234567.
      const double single = static_cast<float>(RFLOAT_VALUE(item));
      out.push_back(CString(FormatCLocale(displayExactFloats ? "%.8g" : "%g", single)));
    } else if (IsInteger(item)) {
      out.push_back(CString(FormatCLocale("%d", IntegerLow32(item))));
    } else if (IsString(item)) {
      out.push_back(BytesOf(item));
    } else {
      // No to_s is called for other elements: nil, false, symbols and nested arrays all become
      // empty strings.
      out.push_back(item == Qtrue ? CString("True") : CString());
    }
  }
  return out;
}

// --- Evaluation and errors ------------------------------------------------------------------------

namespace {

VALUE RaiseForMark(VALUE) {
  rb_raise(rb_eStandardError, "stack overflow mark");
  return Qnil;
}

}  // namespace

// Does nothing unless the pending error is a stack overflow, so it has to run while that error is
// still pending.
void EndStackOverflowMark() {
  const VALUE error = rb_errinfo();
  if (NIL_P(error) || !RTEST(rb_obj_is_kind_of(error, rb_eSysStackError))) return;
  // Any raise ends the mark; this one is rescued at once.
  int state = 0;
  rb_protect(RaiseForMark, Qnil, &state);
  // The raise above replaced the pending error, so the overflow is put back for TakeRubyError to
  // report.
  rb_set_errinfo(error);
}

VALUE EvalCode(const CString& code, int* state) {
  CString text("#encoding:Windows-1252\n");
  text += code;
  int own = 0;
  VALUE result = rb_eval_string_protect(text.GetString(), state ? state : &own);
  if ((state && *state) || own) {
    ClearAbandonedStackPoison();
    EndStackOverflowMark();
  }
  // With a state pointer the error stays pending for the caller to collect, for instance with
  // TakeRubyError. Without one nobody would learn of it, so it is cleared.
  if (!state && own) rb_set_errinfo(Qnil);
  return result;
}

namespace {

VALUE MessageOf(VALUE error) { return rb_funcall(error, rb_intern("message"), 0); }
VALUE BacktraceOf(VALUE error) { return rb_funcall(error, rb_intern("backtrace"), 0); }

// The N of the first "eval:N" in text, or -1.
int EvalLineIn(const CString& text) {
  const std::string& s = text.str();
  // An "eval:" without a digit after it is passed over, so "eval:x eval:12" gives 12.
  for (size_t at = s.find("eval:"); at != std::string::npos; at = s.find("eval:", at + 1)) {
    const char* digits = s.c_str() + at + 5;
    if (*digits >= '0' && *digits <= '9') return ParseInt32Saturated(digits);
  }
  return -1;
}

}  // namespace

CString TakeRubyError(int* line) {
  VALUE error = rb_errinfo();
  // Cleared before message and backtrace are called, since both can run script code and raise
  // errors of their own.
  rb_set_errinfo(Qnil);
  if (line) *line = -1;
  if (NIL_P(error)) return CString();
  int state = 0;
  VALUE message = rb_protect(MessageOf, error, &state);
  if (state) rb_set_errinfo(Qnil);
  // A message that raises or is no String is left out, but the class name still follows: normally
  // "boom (RuntimeError)", else just " (RuntimeError)".
  CString text = (!state && IsString(message)) ? BytesOf(message) : CString();
  text.AppendFormat(" (%s)", rb_obj_classname(error));
  if (line) {
    VALUE trace = rb_protect(BacktraceOf, error, &state);
    if (state) rb_set_errinfo(Qnil);
    if (!state && IsArray(trace) && RARRAY_LEN(trace) > 0 && IsString(rb_ary_entry(trace, 0)))
      *line = EvalLineIn(BytesOf(rb_ary_entry(trace, 0)));
    // Errors without a usable backtrace, such as syntax errors, can carry the position in their
    // message. The line stays -1 when neither has one.
    if (*line < 0) *line = EvalLineIn(text);
  }
  return text;
}

// The three output pointers are optional, and those given are set on both paths, so nothing from
// an earlier call remains in them.
bool ProtectedCall(VALUE (*fn)(VALUE), VALUE arg, VALUE* result, CString* error, int* line) {
  int state = 0;
  VALUE value = rb_protect(fn, arg, &state);
  if (state) {
    ClearAbandonedStackPoison();
    // Must come before TakeRubyError, which clears the pending error that this call examines.
    EndStackOverflowMark();
    // Called even when the caller wants no text, because it also clears the pending error.
    CString text = TakeRubyError(line);
    if (error) *error = text;
    if (result) *result = Qnil;
    return false;
  }
  if (result) *result = value;
  if (error) error->Empty();
  if (line) *line = -1;
  return true;
}
