#include "ruby/classes/RubyBitmap.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component/Inst.h"
#include "engine/runtime/BitmapPool.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"
#include "views/pictures/BitmapFormats.h"

namespace rubybitmapclass {

using Gdiplus::Bitmap;

// A Bitmap object's record. A bitmap that did not load or decode has no image. The lock is known by
// the serial of the BitmapData that holds it (0: not locked), so that a BitmapData can tell
// whether its pixel memory is still valid without pointing into this record.
struct SBitmapRecord {
  std::unique_ptr<Bitmap> bitmap;
  uint64_t lockSerial = 0;
  uint64_t lastSerial = 0;
};

// A BitmapData object's record: the lock record (all zeros when locking failed), the Bitmap object
// it locked (kept alive through marking) and the serial of its lock.
struct SBitmapDataRecord {
  Gdiplus::BitmapData data{};
  VALUE owner = Qnil;
  uint64_t serial = 0;
};

VALUE gBitmapClass = Qnil;
VALUE gBitmapDataClass = Qnil;

// A lock whose BitmapData went first is released with the bitmap.
void FreeBitmap(void* data) {
  auto* record = static_cast<SBitmapRecord*>(data);
  if (record->bitmap && record->lockSerial != 0) {
    Gdiplus::BitmapData unused{};
    record->bitmap->UnlockBits(&unused);
  }
  delete record;
}

size_t BitmapSize(const void* data) {
  const auto* record = static_cast<const SBitmapRecord*>(data);
  size_t size = sizeof(SBitmapRecord);
  if (record->bitmap) size += size_t{record->bitmap->GetWidth()} * record->bitmap->GetHeight() * 4;
  return size;
}

const rb_data_type_t kBitmapType = {
    "Bitmap",
    {nullptr, FreeBitmap, BitmapSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

void MarkBitmapData(void* data) { rb_gc_mark(static_cast<SBitmapDataRecord*>(data)->owner); }
void FreeBitmapData(void* data) { delete static_cast<SBitmapDataRecord*>(data); }
size_t BitmapDataSize(const void*) { return sizeof(SBitmapDataRecord); }

const rb_data_type_t kBitmapDataType = {
    "BitmapData",
    {MarkBitmapData, FreeBitmapData, BitmapDataSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// The receivers' records; TypeError for objects that do not wrap one.
SBitmapRecord* BitmapRec(VALUE self) { return static_cast<SBitmapRecord*>(rb_check_typeddata(self, &kBitmapType)); }
SBitmapDataRecord* DataRec(VALUE self) {
  return static_cast<SBitmapDataRecord*>(rb_check_typeddata(self, &kBitmapDataType));
}

VALUE AllocBitmap(VALUE klass) { return TypedData_Wrap_Struct(klass, &kBitmapType, new SBitmapRecord()); }

// A new Bitmap object without an image; the caller then hands it its bitmap, so that nothing made
// in C++ is lost when the allocation raises.
VALUE NewBitmapObject(SBitmapRecord** record) {
  VALUE object = AllocBitmap(gBitmapClass);
  *record = static_cast<SBitmapRecord*>(RTYPEDDATA_DATA(object));
  return object;
}

// Keeps only bitmaps that hold an image.
void SetImage(SBitmapRecord* record, Bitmap* bitmap) {
  if (bitmap && (!bitmap->IsValid() || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)) {
    delete bitmap;
    bitmap = nullptr;
  }
  record->bitmap.reset(bitmap);
}

// A copy of the whole bitmap in its own pixel format; null when it has no image or copying fails.
Bitmap* WholeCopy(const Bitmap* source) {
  if (!source || !source->IsValid()) return nullptr;
  return source->Clone(0, 0, static_cast<Gdiplus::INT>(source->GetWidth()), static_cast<Gdiplus::INT>(source->GetHeight()),
                       source->GetPixelFormat());
}

// ---- Bitmap ----

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A picture file: the name (Windows-1252, of any length) as a UTF-8 path; only regular files are
// opened, and their header is checked against the size limit before the decoder allocates.
Bitmap* ReadPictureFile(const CString& name) {
  if (name.GetLength() == 0 || name.str().find('\0') != std::string::npos) return nullptr;
  const std::string path = SchematicPathToUtf8(name);
  if (!IsRegularFile(path) || !ImageFileSizeAllowed(path)) return nullptr;
  return Bitmap::FromFile(path).release();
}

VALUE BitmapInitialize(VALUE self, VALUE name) {
  SBitmapRecord* record = BitmapRec(self);
  Check_Type(name, T_STRING);
  const CString text(RSTRING_PTR(name), static_cast<int>(RSTRING_LEN(name)));
  SetImage(record, ReadPictureFile(text));
  return self;
}

// dup and clone copy the picture (the allocator made a Bitmap without one).
VALUE BitmapInitializeCopy(VALUE self, VALUE other) {
  SBitmapRecord* record = BitmapRec(self);
  const SBitmapRecord* source = BitmapRec(other);
  if (record != source) SetImage(record, WholeCopy(source->bitmap.get()));
  return self;
}

Gdiplus::UINT PixelWidth(const SBitmapRecord* r) { return r->bitmap ? r->bitmap->GetWidth() : 0; }
Gdiplus::UINT PixelHeight(const SBitmapRecord* r) { return r->bitmap ? r->bitmap->GetHeight() : 0; }

// A size in grid units: at the default grid step without an argument, at the argument's when it
// is a number above 0, in pixels otherwise.
VALUE GridUnits(Gdiplus::UINT pixels, int argc, VALUE* argv) {
  double step = 8.0;
  if (argc >= 1) {
    const bool number = RB_FLOAT_TYPE_P(argv[0]) || RB_INTEGER_TYPE_P(argv[0]);
    const double value = number ? NumberToDouble(argv[0]) : 0.0;
    step = value > 0.0 ? value : 1.0;
  }
  return DBL2NUM(static_cast<double>(pixels) / step);
}

VALUE BitmapWidth(int argc, VALUE* argv, VALUE self) { return GridUnits(PixelWidth(BitmapRec(self)), argc, argv); }
VALUE BitmapHeight(int argc, VALUE* argv, VALUE self) { return GridUnits(PixelHeight(BitmapRec(self)), argc, argv); }
VALUE BitmapWidthPixels(VALUE self) { return UINT2NUM(PixelWidth(BitmapRec(self))); }
VALUE BitmapHeightPixels(VALUE self) { return UINT2NUM(PixelHeight(BitmapRec(self))); }

// The whole bitmap locked for reading in its own pixel format. A bitmap that is already locked, or
// has no image, gives a BitmapData of zeros.
VALUE BitmapLock(VALUE self) {
  SBitmapRecord* record = BitmapRec(self);
  VALUE result = TypedData_Wrap_Struct(gBitmapDataClass, &kBitmapDataType, new SBitmapDataRecord());
  auto* data = static_cast<SBitmapDataRecord*>(RTYPEDDATA_DATA(result));
  if (!record->bitmap || record->lockSerial != 0) return result;
  const Gdiplus::Rect whole(0, 0, static_cast<Gdiplus::INT>(record->bitmap->GetWidth()),
                            static_cast<Gdiplus::INT>(record->bitmap->GetHeight()));
  Gdiplus::BitmapData locked{};
  if (record->bitmap->LockBits(&whole, Gdiplus::ImageLockModeRead, record->bitmap->GetPixelFormat(), &locked) !=
      Gdiplus::Ok) {
    return result;
  }
  data->data = locked;
  data->owner = self;
  data->serial = ++record->lastSerial;
  record->lockSerial = data->serial;
  return result;
}

// Unlocks the lock a BitmapData of this bitmap holds; anything else is left alone.
VALUE BitmapUnlock(VALUE self, VALUE dataValue) {
  SBitmapRecord* record = BitmapRec(self);
  SBitmapDataRecord* data = DataRec(dataValue);
  if (data->owner != self || data->serial == 0 || record->lockSerial != data->serial) return Qnil;
  record->bitmap->UnlockBits(&data->data);
  record->lockSerial = 0;
  return Qnil;
}

// Two lower-case hexadecimal digits per byte.
std::string BytesToHexText(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// One byte per pair of characters; a character that is no hexadecimal digit counts as 0.
std::vector<uint8_t> HexTextToBytes(const char* text, size_t length) {
  std::vector<uint8_t> bytes(length / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
  }
  return bytes;
}

// A pool reference: "00", the position, and a blank when the position has an even number of
// digits, so that the text's length is odd (PNG texts are even).
std::string PoolReferenceText(int position) {
  std::string text = "00" + std::to_string(position);
  if (text.size() % 2 == 0) text += ' ';
  return text;
}

// The pool position of an equal picture when references may be written: only while the Ruby
// thread serves a component that belongs to an engine; -1 otherwise.
int PoolPositionFor(Bitmap* bitmap) {
  if (!BitmapPoolRefsAllowed()) return -1;
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
  CInst* target = host->GetCurrentTarget();
  if (!target || !target->GetSynth()) return -1;
  CBitmapPool* pool = host->GetBitmapPool();
  return pool ? pool->IndexOfBitmap(bitmap) : -1;
}

VALUE BitmapDump(VALUE self, VALUE /*level*/) {
  SBitmapRecord* record = BitmapRec(self);
  std::string text;
  if (record->bitmap) {
    const int position = PoolPositionFor(record->bitmap.get());
    text = position >= 0 ? PoolReferenceText(position) : BytesToHexText(record->bitmap->SaveToPngMemory());
  }
  return RubyStringFromBytes(text.data(), static_cast<long>(text.size()));
}

// The decimal number at the start of text (leading blanks and a sign allowed, as atoi reads it);
// -1 for a negative number or one beyond an int.
int ReadPoolPosition(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) return -1;
  }
  return negative && value != 0 ? -1 : static_cast<int>(value);
}

VALUE LoadPoolReference(const std::string& text) {
  const int position = ReadPoolPosition(text.substr(2 <= text.size() ? 2 : text.size()));
  if (position < 0) return Qnil;
  CBitmapPool* pool = CRubyInterpreter::GetInstance()->GetBitmapPool();
  Bitmap* entry = pool ? pool->GetBitmapAt(position) : nullptr;
  if (!entry) return Qnil;
  SBitmapRecord* record = nullptr;
  VALUE result = NewBitmapObject(&record);
  SetImage(record, WholeCopy(entry));
  return result;
}

VALUE BitmapLoad(VALUE /*klass*/, VALUE textValue) {
  Check_Type(textValue, T_STRING);
  const size_t length = static_cast<size_t>(RSTRING_LEN(textValue));
  if (length == 0) return Qnil;
  if (length % 2 == 1) return LoadPoolReference(std::string(RSTRING_PTR(textValue), length));
  const std::vector<uint8_t> bytes = HexTextToBytes(RSTRING_PTR(textValue), length);
  SBitmapRecord* record = nullptr;
  VALUE result = NewBitmapObject(&record);
  // The header's size is checked against the limit before anything is decoded.
  SetImage(record, DecodeImage(bytes.data(), bytes.size(), "Bitmap._load").release());
  return result;
}

// ---- BitmapData ----

// True while the lock this record made still holds (its Bitmap is kept alive by the marking).
bool IsLocked(const SBitmapDataRecord* data) {
  if (data->serial == 0 || NIL_P(data->owner)) return false;
  const auto* owner = static_cast<const SBitmapRecord*>(RTYPEDDATA_DATA(data->owner));
  return owner->lockSerial == data->serial && data->data.Scan0 != nullptr;
}

// Bytes from Scan0 on: Stride x Height.
size_t ByteCount(const SBitmapDataRecord* data) {
  if (data->data.Stride <= 0) return 0;
  return static_cast<size_t>(data->data.Stride) * data->data.Height;
}

VALUE DataWidth(VALUE self) { return UINT2NUM(DataRec(self)->data.Width); }
VALUE DataHeight(VALUE self) { return UINT2NUM(DataRec(self)->data.Height); }

VALUE DataBpp(VALUE self) {
  const Gdiplus::BitmapData& d = DataRec(self)->data;
  return UINT2NUM(d.Width == 0 ? 0u : static_cast<uint32_t>(d.Stride) / d.Width);
}

VALUE DataPixels(VALUE self) { return ULL2NUM(reinterpret_cast<uintptr_t>(DataRec(self)->data.Scan0)); }

// nil once the lock is gone: the memory no longer belongs to the bitmap.
VALUE DataToArray(VALUE self) {
  const SBitmapDataRecord* data = DataRec(self);
  if (!IsLocked(data)) return Qnil;
  const auto* bytes = static_cast<const uint8_t*>(data->data.Scan0);
  const std::vector<uint8_t> copy(bytes, bytes + ByteCount(data));
  VALUE result = rb_ary_new_capa(static_cast<long>(copy.size()));
  for (uint8_t b : copy) rb_ary_push(result, INT2FIX(b));
  return result;
}

// The low 8 bits of an element: Integers directly, others through the interpreter's long
// conversion (Floats truncated; nil and non-numbers raise TypeError).
uint8_t LowByte(VALUE element) {
  if (RB_INTEGER_TYPE_P(element)) {
    unsigned char low = 0;
    rb_integer_pack(element, &low, 1, 1, 0, INTEGER_PACK_2COMP | INTEGER_PACK_LITTLE_ENDIAN);
    return low;
  }
  return static_cast<uint8_t>(rb_num2long(element) & 0xFF);
}

// Writes while the lock holds. A conversion may run script code (to_int) that unlocks the bitmap
// or shortens the Array, so both are checked again before each byte.
VALUE DataFromArray(VALUE self, VALUE values) {
  SBitmapDataRecord* data = DataRec(self);
  if (!RB_TYPE_P(values, T_ARRAY)) return Qnil;
  for (long i = 0;; ++i) {
    if (!IsLocked(data) || i >= RARRAY_LEN(values) || static_cast<size_t>(i) >= ByteCount(data)) break;
    const uint8_t byte = LowByte(RARRAY_AREF(values, i));
    if (!IsLocked(data)) break;
    static_cast<uint8_t*>(data->data.Scan0)[i] = byte;
  }
  return Qnil;
}

}  // namespace rubybitmapclass

using namespace rubybitmapclass;

void DefineBitmapClasses() {
  gBitmapDataClass = rb_define_class("BitmapData", rb_cObject);
  rb_undef_alloc_func(gBitmapDataClass);
  rb_define_method(gBitmapDataClass, "width", RUBY_METHOD_FUNC(DataWidth), 0);
  rb_define_method(gBitmapDataClass, "height", RUBY_METHOD_FUNC(DataHeight), 0);
  rb_define_method(gBitmapDataClass, "bpp", RUBY_METHOD_FUNC(DataBpp), 0);
  rb_define_method(gBitmapDataClass, "pixels", RUBY_METHOD_FUNC(DataPixels), 0);
  rb_define_method(gBitmapDataClass, "toArray", RUBY_METHOD_FUNC(DataToArray), 0);
  rb_define_method(gBitmapDataClass, "fromArray", RUBY_METHOD_FUNC(DataFromArray), 1);
  rb_gc_register_address(&gBitmapDataClass);

  gBitmapClass = rb_define_class("Bitmap", rb_cObject);
  rb_define_alloc_func(gBitmapClass, AllocBitmap);
  rb_define_method(gBitmapClass, "initialize", RUBY_METHOD_FUNC(BitmapInitialize), 1);
  rb_define_method(gBitmapClass, "initialize_copy", RUBY_METHOD_FUNC(BitmapInitializeCopy), 1);
  rb_define_method(gBitmapClass, "width", RUBY_METHOD_FUNC(BitmapWidth), -1);
  rb_define_method(gBitmapClass, "height", RUBY_METHOD_FUNC(BitmapHeight), -1);
  rb_define_method(gBitmapClass, "widthPixels", RUBY_METHOD_FUNC(BitmapWidthPixels), 0);
  rb_define_method(gBitmapClass, "heightPixels", RUBY_METHOD_FUNC(BitmapHeightPixels), 0);
  rb_define_method(gBitmapClass, "lock", RUBY_METHOD_FUNC(BitmapLock), 0);
  rb_define_method(gBitmapClass, "unlock", RUBY_METHOD_FUNC(BitmapUnlock), 1);
  rb_define_method(gBitmapClass, "_dump", RUBY_METHOD_FUNC(BitmapDump), 1);
  rb_define_singleton_method(gBitmapClass, "_load", RUBY_METHOD_FUNC(BitmapLoad), 1);
  rb_gc_register_address(&gBitmapClass);
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::Bitmap, gBitmapClass);
}

VALUE RubyBitmapFromNative(Gdiplus::Bitmap* bitmap) {
  if (!bitmap || NIL_P(gBitmapClass)) return Qnil;
  SBitmapRecord* record = nullptr;
  VALUE result = NewBitmapObject(&record);
  SetImage(record, WholeCopy(bitmap));
  return result;
}

Gdiplus::Bitmap* RubyBitmapNative(VALUE value) {
  if (!ClassNameIs(value, "Bitmap") || !rb_typeddata_is_kind_of(value, &kBitmapType)) return nullptr;
  return static_cast<SBitmapRecord*>(RTYPEDDATA_DATA(value))->bitmap.get();
}
