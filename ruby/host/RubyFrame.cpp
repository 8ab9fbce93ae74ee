#include "ruby/host/RubyFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/CString.h"
#include "ruby/host/FrameFeed.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"

namespace {

// The native record: the samples, and the feed of a bridge's Frame (none for others).
struct SFrameRecord {
  FrameSamples s;
  std::shared_ptr<CFrameFeed> feed;
};

void FreeFrame(void* data) {
  auto* r = static_cast<SFrameRecord*>(data);
  std::free(r->s.samples);
  delete r;
}

size_t FrameMemSize(const void* data) {
  const auto* r = static_cast<const SFrameRecord*>(data);
  return sizeof(SFrameRecord) + sizeof(float) * static_cast<size_t>(r->s.count > 0 ? r->s.count : 0);
}

const rb_data_type_t kFrameType = {
    "Frame",
    {nullptr, FreeFrame, FrameMemSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

SFrameRecord* FrameRecOf(VALUE value) {
  if (!IsFrameValue(value)) return nullptr;
  return static_cast<SFrameRecord*>(RTYPEDDATA_DATA(value));
}

// n zeroed samples (null for n < 1); NoMemoryError when they cannot be had.
float* FrameAllocSamples(long n) {
  if (n < 1) return nullptr;
  auto* p = static_cast<float*>(std::calloc(static_cast<size_t>(n), sizeof(float)));
  if (!p) rb_memerror();
  return p;
}

// Ruby thread: the newest block a feed published since the last look becomes the samples.
void FrameSync(SFrameRecord* r) {
  if (!r->feed || !r->feed->Take()) return;
  const int32_t n = r->feed->ReadCount();
  if (n != r->s.count) {
    float* fresh = FrameAllocSamples(n);
    std::free(r->s.samples);
    r->s.samples = fresh;
    r->s.count = n;
  }
  if (n > 0) std::memcpy(r->s.samples, r->feed->ReadSamples(), sizeof(float) * static_cast<size_t>(n));
}

// The receiver's record, up to date; TypeError for an object of another class.
SFrameRecord* FrameRec(VALUE self) {
  auto* r = static_cast<SFrameRecord*>(rb_check_typeddata(self, &kFrameType));
  FrameSync(r);
  return r;
}

// Puts a new sample array in place of the old one.
void FrameReplace(SFrameRecord* r, float* samples, int32_t count) {
  std::free(r->s.samples);
  r->s.samples = samples;
  r->s.count = samples ? count : 0;
}

// Sizes and indexes: a fixnum keeps its value, others go through rb_num2long (TypeError for nil
// and non-numbers). Sizes beyond the 32-bit count raise RangeError.
long FrameIndexArg(VALUE v) { return NUM2LONG(v); }
int32_t FrameSizeArg(VALUE v) {
  const long n = FrameIndexArg(v);
  if (n > INT32_MAX) rb_raise(rb_eRangeError, "frame size %ld too big", n);
  return static_cast<int32_t>(n);
}

// A sample value: Float and Integer give their value, anything else 0.
float FrameSampleArg(VALUE v) {
  if (RB_FLOAT_TYPE_P(v) || RB_INTEGER_TYPE_P(v)) return static_cast<float>(NUM2DBL(v));
  return 0.0f;
}

VALUE AllocFrame(VALUE klass) { return TypedData_Wrap_Struct(klass, &kFrameType, new SFrameRecord()); }

VALUE FrameInitialize(int argc, VALUE* argv, VALUE self) {
  SFrameRecord* r = FrameRec(self);
  // Callers such as rb_class_new_instance pass no argument array at all for no arguments.
  rb_check_arity(argc, 0, 1);
  const VALUE arg = argc > 0 ? argv[0] : Qnil;
  if (RB_INTEGER_TYPE_P(arg)) {
    const int32_t n = FrameSizeArg(arg);
    if (n >= 0) FrameReplace(r, FrameAllocSamples(n), n);
  } else if (RB_TYPE_P(arg, T_ARRAY)) {
    const long n = RARRAY_LEN(arg);
    if (n > INT32_MAX) rb_raise(rb_eRangeError, "frame size %ld too big", n);
    float* samples = FrameAllocSamples(n);
    for (long i = 0; i < n; ++i) samples[i] = FrameSampleArg(rb_ary_entry(arg, i));
    FrameReplace(r, samples, static_cast<int32_t>(n));
  } else {
    FrameReplace(r, nullptr, 0);
  }
  return self;
}

VALUE FrameInitializeCopy(VALUE self, VALUE other) {
  SFrameRecord* r = FrameRec(self);
  const SFrameRecord* o = FrameRec(other);
  if (r == o) return self;
  float* samples = FrameAllocSamples(o->s.count);
  if (samples) std::memcpy(samples, o->s.samples, sizeof(float) * static_cast<size_t>(o->s.count));
  FrameReplace(r, samples, o->s.count);
  return self;
}

VALUE FrameResize(VALUE self, VALUE size) {
  SFrameRecord* r = FrameRec(self);
  const int32_t n = FrameSizeArg(size);
  // A size below 1 leaves no samples and a count of 0 (never a negative count).
  if (n == r->s.count || (n < 1 && r->s.count == 0)) return self;
  float* samples = FrameAllocSamples(n);
  const int32_t keep = n < r->s.count ? n : r->s.count;
  if (samples && keep > 0) std::memcpy(samples, r->s.samples, sizeof(float) * static_cast<size_t>(keep));
  FrameReplace(r, samples, n);
  return self;
}

VALUE FrameGet(VALUE self, VALUE index) {
  const SFrameRecord* r = FrameRec(self);
  const long i = FrameIndexArg(index);
  if (i < 0 || i >= r->s.count) return Qnil;
  return DBL2NUM(r->s.samples[i]);
}

VALUE FrameSet(VALUE self, VALUE index, VALUE value) {
  SFrameRecord* r = FrameRec(self);
  const long i = FrameIndexArg(index);
  const float v = FrameSampleArg(value);
  if (i >= 0 && i < r->s.count) r->s.samples[i] = v;
  return Qnil;
}

VALUE FrameToArray(VALUE self) {
  const SFrameRecord* r = FrameRec(self);
  VALUE array = rb_ary_new_capa(r->s.count);
  for (int32_t i = 0; i < r->s.count; ++i) rb_ary_push(array, DBL2NUM(r->s.samples[i]));
  return array;
}

VALUE FrameSize(VALUE self) { return INT2NUM(FrameRec(self)->s.count); }

// The sample array's address for handing the samples to a library; 0 when there is none.
VALUE FrameData(VALUE self) { return ULL2NUM(reinterpret_cast<uintptr_t>(FrameRec(self)->s.samples)); }

// One period of a sine: the phase grows in float steps of 2 pi / count, each sample the double
// sine of the phase stored as a float.
VALUE FrameFillSine(VALUE self) {
  SFrameRecord* r = FrameRec(self);
  const int32_t n = r->s.count;
  if (n < 1) return self;
  float* samples = FrameAllocSamples(n);
  const float step = 6.2831855f / static_cast<float>(n);
  float phase = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    samples[i] = static_cast<float>(std::sin(static_cast<double>(phase)));
    phase += step;
  }
  FrameReplace(r, samples, n);
  return self;
}

VALUE FrameDump(VALUE self, VALUE) {
  const SFrameRecord* r = FrameRec(self);
  std::string text = FormatCLocale("%d", r->s.count);
  for (int32_t i = 0; i < r->s.count; ++i) text += FormatCLocale(":%f", static_cast<double>(r->s.samples[i]));
  return RubyStringFromBytes(text.data(), static_cast<long>(text.size()));
}

struct SFrameTextCount {
  int32_t stated;  // the count the text starts with
  long fields;     // the fields after it
};

__attribute__((noinline)) SFrameTextCount CountFrameText(VALUE textValue) {
  const std::string text(RSTRING_PTR(textValue), static_cast<size_t>(RSTRING_LEN(textValue)));
  return {ParseInt32Saturated(text.substr(0, text.find(':')).c_str()),
          static_cast<long>(std::count(text.begin(), text.end(), ':'))};
}

// Reads a text whose count has passed the check of FrameLoad.
__attribute__((noinline)) VALUE LoadCheckedFrameText(VALUE klass, VALUE textValue) {
  const std::string text(RSTRING_PTR(textValue), static_cast<size_t>(RSTRING_LEN(textValue)));
  size_t colon = text.find(':');
  const int32_t count = ParseInt32Saturated(text.substr(0, colon).c_str());
  VALUE result = rb_class_new_instance(0, nullptr, klass);
  SFrameRecord* r = FrameRec(result);
  float* samples = FrameAllocSamples(count);
  size_t pos = colon == std::string::npos ? text.size() : colon + 1;
  for (int32_t i = 0; i < count && samples && pos <= text.size(); ++i) {
    const size_t end = text.find(':', pos);
    const std::string field = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    samples[i] = static_cast<float>(ParseDoubleCLocale(field.c_str()));
    pos = end == std::string::npos ? text.size() + 1 : end + 1;
  }
  FrameReplace(r, samples, count);
  return result;
}

// Missing fields read as 0.0 up to the largest frame a stream hands a script.
constexpr int32_t kMaxPaddedFrame = 4096;

// The count before the first ':', then count fields separated by ':', each the number its text
// starts with (0.0 when none or when the field is missing). A count beyond both the fields the
// text holds and the largest stream frame is refused: stored data must not size the frame by a
// number alone. The raise comes from a frame that holds nothing on the stack (a raise jumps past
// frames, and an address-sanitized frame left so keeps its guard marks).
VALUE FrameLoad(VALUE klass, VALUE textValue) {
  const VALUE text = RB_TYPE_P(textValue, T_STRING) ? textValue : rb_str_to_str(textValue);
  const SFrameTextCount counted = CountFrameText(text);
  if (counted.stated > counted.fields && counted.stated > kMaxPaddedFrame)
    rb_raise(rb_eArgError, "frame text holds %ld sample(s), not %d", counted.fields, counted.stated);
  return LoadCheckedFrameText(klass, text);
}

}  // namespace

void DefineFrameClass() {
  VALUE klass = rb_define_class("Frame", rb_cObject);
  rb_define_alloc_func(klass, AllocFrame);
  rb_define_method(klass, "initialize", RUBY_METHOD_FUNC(FrameInitialize), -1);
  rb_define_method(klass, "initialize_copy", RUBY_METHOD_FUNC(FrameInitializeCopy), 1);
  rb_define_method(klass, "resize", RUBY_METHOD_FUNC(FrameResize), 1);
  rb_define_method(klass, "[]", RUBY_METHOD_FUNC(FrameGet), 1);
  rb_define_method(klass, "[]=", RUBY_METHOD_FUNC(FrameSet), 2);
  rb_define_method(klass, "to_array", RUBY_METHOD_FUNC(FrameToArray), 0);
  rb_define_method(klass, "size", RUBY_METHOD_FUNC(FrameSize), 0);
  rb_define_method(klass, "data", RUBY_METHOD_FUNC(FrameData), 0);
  rb_define_method(klass, "fill_sine", RUBY_METHOD_FUNC(FrameFillSine), 0);
  rb_define_method(klass, "_dump", RUBY_METHOD_FUNC(FrameDump), 1);
  rb_define_singleton_method(klass, "_load", RUBY_METHOD_FUNC(FrameLoad), 1);
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::Frame, klass);
}

VALUE NewEmptyFrameValue() {
  VALUE klass = CRubyInterpreter::GetInstance()->GetClass(ERubyClass::Frame);
  if (klass == 0 || NIL_P(klass)) return Qnil;
  return rb_obj_alloc(klass);
}

VALUE NewFrameValue(const float* samples, int32_t count) {
  VALUE frame = NewEmptyFrameValue();
  SFrameRecord* r = FrameRecOf(frame);
  if (!r || count < 1) return frame;
  float* copy = FrameAllocSamples(count);
  if (samples) std::memcpy(copy, samples, sizeof(float) * static_cast<size_t>(count));
  FrameReplace(r, copy, count);
  return frame;
}

FrameSamples* GetFrameSamples(VALUE value) {
  SFrameRecord* r = FrameRecOf(value);
  if (!r) return nullptr;
  FrameSync(r);
  return &r->s;
}

bool IsFrameValue(VALUE value) {
  return !RB_SPECIAL_CONST_P(value) && RB_BUILTIN_TYPE(value) == RUBY_T_DATA && RTYPEDDATA_P(value) &&
         RTYPEDDATA_TYPE(value) == &kFrameType;
}

bool AttachFrameFeed(VALUE value, std::shared_ptr<CFrameFeed> feed) {
  SFrameRecord* r = FrameRecOf(value);
  if (!r) return false;
  r->feed = std::move(feed);
  return true;
}
