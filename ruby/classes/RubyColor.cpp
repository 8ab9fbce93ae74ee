/*
 * Implements the script class Color as one 32-bit ARGB number in a heap cell owned by the Ruby
 * object. Components from scripts and from Marshal text are packed into that number, and getARGB
 * and _dump split it again. Native code creates colours with RubyColorFromArgb, which needs
 * DefineColorClass to have run, and reads them through RubyColorNative.
 */
#include "ruby/classes/RubyColor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ruby/host/RubyValues.h"
#include "ruby/host/RubyInterpreter.h"

namespace rubycolorclass {

// Nil until DefineColorClass stores the class.
VALUE gColorClass = Qnil;

void FreeColor(void* data) { delete static_cast<uint32_t*>(data); }
size_t ColorSize(const void*) { return sizeof(uint32_t); }

const rb_data_type_t kColorType = {
    "Color",
    {nullptr, FreeColor, ColorSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// The receiver's value; TypeError for an object that does not wrap one.
uint32_t* ColorRec(VALUE self) { return static_cast<uint32_t*>(rb_check_typeddata(self, &kColorType)); }

// Starts as opaque black, so an object is readable even before initialize has run.
VALUE AllocColor(VALUE klass) { return TypedData_Wrap_Struct(klass, &kColorType, new uint32_t(0xFF000000u)); }

// Each component is masked before it is shifted, so none can disturb another: 255, 256, -1, 16
// gives 0xFF00FF10.
uint32_t PackArgb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
         (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}

// initialize and setARGB: none; grey; alpha, grey; red, green, blue; alpha, red, green, blue.
// Every component is a strict integer cut to its low 8 bits; the arguments are converted before
// the receiver is checked.
VALUE ColorSetArgb(int argc, VALUE* argv, VALUE self) {
  int v[4] = {0, 0, 0, 0};
  // Arguments after the fourth are neither used nor converted.
  const int used = argc > 4 ? 4 : argc;
  // All conversions come before the write, so one that raises leaves the old colour whole.
  for (int i = 0; i < used; ++i) v[i] = StrictInt(argv[i]);
  uint32_t argb = 0xFF000000u;
  switch (used) {
    case 0: break;
    case 1: argb = PackArgb(255, v[0], v[0], v[0]); break;
    // Alpha and grey: 128, 64 gives 0x80404040.
    case 2: argb = PackArgb(v[0], v[1], v[1], v[1]); break;
    case 3: argb = PackArgb(255, v[0], v[1], v[2]); break;
    default: argb = PackArgb(v[0], v[1], v[2], v[3]); break;
  }
  *ColorRec(self) = argb;
  return self;
}

VALUE ColorGetArgb(VALUE self) {
  const uint32_t argb = *ColorRec(self);
  return rb_ary_new_from_args(4, INT2FIX((argb >> 24) & 0xFF), INT2FIX((argb >> 16) & 0xFF),
                              INT2FIX((argb >> 8) & 0xFF), INT2FIX(argb & 0xFF));
}

// Only the number is copied, so the duplicate keeps its own cell and later changes to one don't
// show in the other.
VALUE ColorInitializeCopy(VALUE self, VALUE other) {
  const uint32_t argb = *ColorRec(other);
  *ColorRec(self) = argb;
  return self;
}

VALUE ColorDump(VALUE self, VALUE) {
  const uint32_t argb = *ColorRec(self);
  char text[48];
  // The longest text, "255:255:255:255", has 15 characters, so the buffer can't cut it and n is
  // the real length.
  const int n = snprintf(text, sizeof text, "%d:%d:%d:%d", static_cast<int>((argb >> 24) & 0xFF),
                              static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                              static_cast<int>(argb & 0xFF));
  return RubyStringFromBytes(text, n);
}

// Three fields each end at the next ':' (a missing ':' gives 0 and leaves the text); the fourth is
// the decimal prefix of what is left.
VALUE ColorLoad(VALUE klass, VALUE textValue) {
  std::string text = ValueToCString(textValue).str();
  int fields[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    fields[i] = std::atoi(text.substr(0, colon).c_str());
    text.erase(0, colon + 1);
  }
  fields[3] = std::atoi(text.c_str());
  // Allocates without calling initialize; the default black is overwritten at once.
  VALUE result = rb_obj_alloc(klass);
  *ColorRec(result) = PackArgb(fields[0], fields[1], fields[2], fields[3]);
  return result;
}

}  // namespace rubycolorclass

void DefineColorClass() {
  VALUE klass = rb_define_class("Color", rb_cObject);
  rb_define_alloc_func(klass, rubycolorclass::AllocColor);
  rb_define_method(klass, "initialize", RUBY_METHOD_FUNC(rubycolorclass::ColorSetArgb), -1);
  rb_define_method(klass, "setARGB", RUBY_METHOD_FUNC(rubycolorclass::ColorSetArgb), -1);
  rb_define_method(klass, "getARGB", RUBY_METHOD_FUNC(rubycolorclass::ColorGetArgb), 0);
  rb_define_method(klass, "initialize_copy", RUBY_METHOD_FUNC(rubycolorclass::ColorInitializeCopy), 1);
  rb_define_method(klass, "_dump", RUBY_METHOD_FUNC(rubycolorclass::ColorDump), 1);
  rb_define_singleton_method(klass, "_load", RUBY_METHOD_FUNC(rubycolorclass::ColorLoad), 1);
  // Makes the variable a root for the collector, so the class survives even if a script removes
  // the constant Color.
  rb_gc_register_address(&rubycolorclass::gColorClass);
  rubycolorclass::gColorClass = klass;
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::Color, klass);
}

VALUE RubyColorFromArgb(uint32_t argb) {
  if (NIL_P(rubycolorclass::gColorClass)) return Qnil;
  VALUE object = rb_obj_alloc(rubycolorclass::gColorClass);
  *rubycolorclass::ColorRec(object) = argb;
  return object;
}

const uint32_t* RubyColorNative(VALUE value) {
  // The name alone is not enough, since a script can define its own class called Color; the type
  // test ensures the data really is one of these cells.
  if (!ClassNameIs(value, "Color") || !rb_typeddata_is_kind_of(value, &rubycolorclass::kColorType)) return nullptr;
  // Points into the object itself, so it is valid only while the object lives, and a later setARGB
  // shows through it.
  return static_cast<const uint32_t*>(RTYPEDDATA_DATA(value));
}
