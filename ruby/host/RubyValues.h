#pragma once
// Values between the schematic and scripts: the value record in which connector values travel to
// and from the Ruby thread, the conversions between records and interpreter values, the output
// pull conversions, Windows-1252 strings, and the number, point and rectangle helpers of the
// script API. Everything that takes or makes a VALUE runs on the Ruby thread unless said.
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyTypes.h"

class CMidiMessage;
namespace Gdiplus {
class Bitmap;
class Font;
class Pen;
class StringFormat;
}  // namespace Gdiplus

// A reference to one of the component's input connectors (index in the payload, name in text).
constexpr int kRubyInputReference = 1999;

// The immediate integer range that crosses as Int (scripts see larger values as Bignums).
constexpr int64_t kRubyImmediateMin = -(int64_t{1} << 30);
constexpr int64_t kRubyImmediateMax = (int64_t{1} << 30) - 1;

// A typed value: a connector data type (0: none; kRubyInputReference), an 8-byte payload and a
// text. Pointers are borrowed from the connector that supplied them, except a MIDI message, which
// the record owns (copied with the record, freed with it).
struct SRubyValueRecord {
  int type = 0;
  union {
    float f;
    int32_t i;
    uint8_t b;
    void* p;
    VALUE v;
    uint64_t raw;
  } payload{.raw = 0};
  CString text;

  SRubyValueRecord() = default;
  SRubyValueRecord(const SRubyValueRecord& other);
  SRubyValueRecord(SRubyValueRecord&& other) noexcept;
  SRubyValueRecord& operator=(const SRubyValueRecord& other);
  SRubyValueRecord& operator=(SRubyValueRecord&& other) noexcept;
  ~SRubyValueRecord();

  // Back to the empty record (type 0), freeing what it owns.
  void Reset();

  static SRubyValueRecord Float(float value);
  static SRubyValueRecord Int(int32_t value);
  static SRubyValueRecord Boolean(bool value);
  static SRubyValueRecord String(const CString& value);
  static SRubyValueRecord Midi(const CMidiMessage& message);  // owns a copy
  static SRubyValueRecord Value(VALUE value);
  static SRubyValueRecord InputReference(int32_t index, const CString& name);
  // A borrowed pointer of a drawing, area or array type.
  static SRubyValueRecord Pointer(int type, void* pointer);

  const CMidiMessage* GetMidi() const { return type == 4 ? static_cast<const CMidiMessage*>(payload.p) : nullptr; }
};

// Record -> interpreter value, by the record's type. Drawing values (Colour, Pen, Font,
// StringFormat, Bitmap) reach scripts as nil until the drawing classes exist.
VALUE ToRubyValue(const SRubyValueRecord& record);

// What makes script objects of the drawing values (colour, pen, bitmap, font, string format) for
// ToRubyValue. The script classes install them when they are defined; a value whose maker is
// missing reaches scripts as nil.
struct SRubyDrawingValueMakers {
  VALUE (*colour)(uint32_t argb) = nullptr;
  VALUE (*pen)(const Gdiplus::Pen* pen) = nullptr;
  VALUE (*bitmap)(Gdiplus::Bitmap* bitmap) = nullptr;
  VALUE (*font)(const Gdiplus::Font* font) = nullptr;
  VALUE (*stringFormat)(const Gdiplus::StringFormat* format) = nullptr;
};
void SetRubyDrawingValueMakers(const SRubyDrawingValueMakers& makers);
// Interpreter value -> record: false/true, nil (type 0), Float, String (its bytes), Integer in the
// immediate range. Any other value leaves the record as it was and returns false.
bool FromRubyValue(VALUE value, SRubyValueRecord& record);

// Windows-1252 strings.
VALUE RubyStringFromCString(const CString& text);
VALUE RubyStringFromBytes(const char* bytes, long length);
// nil, false -> empty; String -> its bytes; Symbol -> its name; else to_s (empty when it raises).
CString ValueToCString(VALUE value);
// to_s under protection: false when it raised (text empty).
bool ProtectedToS(VALUE value, CString& text);

// Numbers, points and rectangles of the script API.
double NumberToDouble(VALUE value);
int32_t NumberToInt(VALUE value);
float NumberToFloatScaled(VALUE value, float scale);
bool PointFromRuby(VALUE value, float scale, Gdiplus::PointF& point);
std::vector<Gdiplus::PointF> PointArrayFromRuby(VALUE value, float scale);
// The drawing calls' point list: any Array; its elements that are points, in order (others skipped).
std::vector<Gdiplus::PointF> PointListFromRuby(VALUE value, float scale);
bool RectFromRuby(VALUE value, float scale, float rect[4]);
bool IntArrayFromRuby(VALUE value, std::vector<int32_t>& out);
bool ClassNameIs(VALUE value, const char* name);
std::vector<CString> SingletonMethodNames(VALUE object);
void UndefineSingletonMethods(VALUE object, const std::vector<CString>& keep);
// Removes every method of the object's own (public, protected and private), leaving none behind.
void RemoveSingletonMethods(VALUE object);

// Script integers as 32-bit ints: raises RangeError outside -2^31..2^31-1 (and TypeError for
// non-numbers), as the interpreter's own strict conversion does.
int32_t StrictInt(VALUE value);
// True for an Integer in the immediate range.
bool IsImmediateInteger(VALUE value);

// Output pulls: what a pull of an output holding value answers (the conversions of the pull
// table). Int, Float and String pulls of values other than the direct kinds go through the value's
// to_s text, which the caller makes on the Ruby thread (NeedsToS tells when) and passes in.
enum class ERubyPull { Boolean, Int, Float, String };
bool PullNeedsToS(VALUE value, ERubyPull pull);
bool PullBoolean(VALUE value);
int32_t PullInt(VALUE value, const CString& toS);
float PullFloat(VALUE value, const CString& toS);
CString PullString(VALUE value, const CString& toS);
AreaValue PullArea(VALUE value);
FloatArray PullFloatArray(VALUE value);
IntArray PullIntArray(VALUE value);
StringArray PullStringArray(VALUE value, bool displayExactFloats);

// Evaluation: "#encoding:Windows-1252\n" + code under rb_eval_string_protect. state is the
// interpreter's exception state (0: none); the result is nil on an exception.
VALUE EvalCode(const CString& code, int* state);
// Runs fn(arg) under rb_protect. On an exception: false, the exception cleared and its text in
// error ("message (Class)") and its line (eval line, or -1) in line when asked.
bool ProtectedCall(VALUE (*fn)(VALUE), VALUE arg, VALUE* result = nullptr, CString* error = nullptr,
                   int* line = nullptr);
// After a caught exception: when it is an overflow of the interpreter's stack (its own check, or a
// fault on its thread's guard page), ends the mark the overflow leaves on the thread until the next
// raise. While the mark stays the thread runs no interrupts, so one pending would keep its wait for
// work spinning. The exception itself stays current.
void EndStackOverflowMark();
// The current exception's error text and line after a failed protected call; clears it.
CString TakeRubyError(int* line = nullptr);
