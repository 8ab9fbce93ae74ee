#include "ruby/host/RubyCopySets.h"

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <ruby.h>
#pragma GCC diagnostic pop

namespace {

// switch(from, to): removes from's constants and installs to's constants and Kernel functions.
// Compiled when the first switch comes (a second copy in the process), not at every start-up.
constexpr const char* kSwitchProc = R"RUBY(
->(from, to) {
  from[0].each { |n, _| Object.send(:remove_const, n) if Object.const_defined?(n, false) } if from
  return unless to
  to[0].each do |n, v|
    Object.send(:remove_const, n) if Object.const_defined?(n, false)
    Object.const_set(n, v)
  end
  to[2].each do |m, um, sm|
    Kernel.send(:define_method, m, um)
    Kernel.send(:private, m)
    Kernel.singleton_class.send(:define_method, m, sm) if sm
  end
}
)RUBY";

VALUE SwitchProc() {
  static VALUE proc = [] {
    int state = 0;
    const VALUE made = rb_eval_string_protect(kSwitchProc, &state);
    if (state) rb_set_errinfo(Qnil);
    if (state || !rb_obj_is_proc(made)) return Qnil;
    rb_gc_register_mark_object(made);
    return made;
  }();
  return proc;
}

VALUE Call(VALUE receiver, const char* method, int argc = 0, const VALUE* argv = nullptr) {
  return rb_funcallv(receiver, rb_intern(method), argc, argv);
}

// Kernel's own private methods (Kernel.private_instance_methods(false)).
VALUE KernelFunctionNames() {
  const VALUE inherited = Qfalse;
  return Call(rb_mKernel, "private_instance_methods", 1, &inherited);
}

VALUE KernelFunction(VALUE name) { return Call(rb_mKernel, "instance_method", 1, &name); }

VALUE SingletonFunctionThunk(VALUE name) {
  return Call(rb_singleton_class(rb_mKernel), "instance_method", 1, &name);
}

// Kernel.singleton_class.instance_method(name), nil when there is none.
VALUE SingletonFunction(VALUE name) {
  int state = 0;
  const VALUE method = rb_protect(SingletonFunctionThunk, name, &state);
  if (!state) return method;
  rb_set_errinfo(Qnil);
  return Qnil;
}

// The globals named "$" and a letter, but $FILENAME (which reads ARGF), with their values, as
// [name, value] pairs: read in place, where an eval of each name compiled a program of its own.
VALUE NamedGlobals() {
  const VALUE names = rb_f_global_variables();
  const VALUE pairs = rb_ary_new_capa(RARRAY_LEN(names));
  for (long i = 0; i < RARRAY_LEN(names); ++i) {
    const VALUE name = rb_ary_entry(names, i);
    const char* text = rb_id2name(SYM2ID(name));
    if (!text || text[0] != '$' || std::strcmp(text, "$FILENAME") == 0) continue;
    const char c = text[1];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
    rb_ary_push(pairs, rb_assoc_new(name, rb_gv_get(text)));
  }
  return pairs;
}

struct SCapture {
  void (*definer)();
  VALUE before = Qnil;
};

// [constants, {global: value}, {Kernel function: method}] before the definer runs.
VALUE TakeBefore(VALUE arg) {
  const VALUE globals = rb_hash_new();
  const VALUE named = NamedGlobals();
  for (long i = 0; i < RARRAY_LEN(named); ++i) {
    const VALUE pair = rb_ary_entry(named, i);
    rb_hash_aset(globals, rb_ary_entry(pair, 0), rb_ary_entry(pair, 1));
  }
  const VALUE kernel = rb_hash_new();
  const VALUE names = KernelFunctionNames();
  for (long i = 0; i < RARRAY_LEN(names); ++i) {
    const VALUE name = rb_ary_entry(names, i);
    rb_hash_aset(kernel, name, KernelFunction(name));
  }
  reinterpret_cast<SCapture*>(arg)->before = rb_ary_new_from_args(3, Call(rb_cObject, "constants"), globals, kernel);
  return Qnil;
}

VALUE RunDefiner(VALUE arg) {
  if (void (*definer)() = reinterpret_cast<SCapture*>(arg)->definer) definer();
  return Qnil;
}

// The set: the constants the definer added, as [name, value] pairs; the globals it added or set
// to another object, as [name, value] pairs; the Kernel functions it added or replaced, as [name,
// method, Kernel's singleton method of that name or nil] triples. Frozen, each part and the whole.
VALUE TakeAfter(VALUE arg) {
  const VALUE before = reinterpret_cast<SCapture*>(arg)->before;
  if (NIL_P(before)) return Qnil;
  const VALUE oldConstants = rb_ary_entry(before, 0), oldGlobals = rb_ary_entry(before, 1),
              oldKernel = rb_ary_entry(before, 2);
  const VALUE added = Call(Call(rb_cObject, "constants"), "-", 1, &oldConstants);
  const VALUE constants = rb_ary_new_capa(RARRAY_LEN(added));
  for (long i = 0; i < RARRAY_LEN(added); ++i) {
    const VALUE name = rb_ary_entry(added, i);
    rb_ary_push(constants, rb_assoc_new(name, rb_const_get(rb_cObject, SYM2ID(name))));
  }
  const VALUE globals = rb_ary_new();
  const VALUE named = NamedGlobals();
  for (long i = 0; i < RARRAY_LEN(named); ++i) {
    const VALUE pair = rb_ary_entry(named, i);
    const VALUE old = rb_hash_lookup2(oldGlobals, rb_ary_entry(pair, 0), Qundef);
    if (old == Qundef || old != rb_ary_entry(pair, 1)) rb_ary_push(globals, pair);
  }
  const VALUE kernel = rb_ary_new();
  const VALUE names = KernelFunctionNames();
  for (long i = 0; i < RARRAY_LEN(names); ++i) {
    const VALUE name = rb_ary_entry(names, i);
    const VALUE method = KernelFunction(name);
    if (RTEST(rb_equal(rb_hash_aref(oldKernel, name), method))) continue;
    rb_ary_push(kernel, rb_ary_new_from_args(3, name, method, SingletonFunction(name)));
  }
  return rb_ary_freeze(rb_ary_new_from_args(3, rb_ary_freeze(constants), rb_ary_freeze(globals), rb_ary_freeze(kernel)));
}

}  // namespace

VALUE CaptureCopySet(void (*definer)()) {
  SCapture capture{definer};
  int state = 0;
  rb_protect(TakeBefore, reinterpret_cast<VALUE>(&capture), &state);
  if (state) rb_set_errinfo(Qnil);
  rb_protect(RunDefiner, reinterpret_cast<VALUE>(&capture), &state);
  if (state) rb_set_errinfo(Qnil);
  const VALUE set = rb_protect(TakeAfter, reinterpret_cast<VALUE>(&capture), &state);
  if (state) rb_set_errinfo(Qnil);
  // before lives on this frame only, where the collector finds it while the definer runs.
  RB_GC_GUARD(capture.before);
  if (state || NIL_P(set)) return Qnil;
  rb_gc_register_mark_object(set);
  return set;
}

void SwitchCopySet(VALUE from, VALUE to) {
  if (const VALUE proc = SwitchProc(); !NIL_P(proc)) rb_proc_call(proc, rb_assoc_new(from, to));
  if (NIL_P(to)) return;
  // Globals are set here: Ruby has no call that sets one by name.
  const VALUE globals = rb_ary_entry(to, 1);
  for (long i = 0; i < RARRAY_LEN(globals); ++i) {
    const VALUE pair = rb_ary_entry(globals, i);
    rb_gv_set(rb_id2name(SYM2ID(rb_ary_entry(pair, 0))), rb_ary_entry(pair, 1));
  }
}
