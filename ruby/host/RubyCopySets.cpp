#include "ruby/host/RubyCopySets.h"

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <ruby.h>
#pragma GCC diagnostic pop

namespace {

// [before, after, switch]: before(globals) takes the names a definer may add or replace;
// after(before, globals) returns [constants, globals, kernel functions] as [name, value...] pairs
// (globals: the named globals' [name, value] pairs as they are at each of the two calls);
// switch(from, to) removes from's constants and installs to's constants and Kernel functions.
constexpr const char* kSetProcs = R"RUBY(
[
  ->(named) {
    [Object.constants,
     named.to_h,
     Kernel.private_instance_methods(false).to_h { |m| [m, Kernel.instance_method(m)] }]
  },
  ->(before, named) {
    consts, globals, kernel = before
    [(Object.constants - consts).map { |n| [n, Object.const_get(n)] }.freeze,
     named.filter_map { |g, v| [g, v] unless globals.key?(g) && globals[g].equal?(v) }.freeze,
     Kernel.private_instance_methods(false).filter_map { |m|
       um = Kernel.instance_method(m)
       next if kernel[m] == um
       [m, um, (Kernel.singleton_class.instance_method(m) rescue nil)]
     }.freeze].freeze
  },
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
]
)RUBY";

VALUE Procs() {
  static VALUE procs = [] {
    int state = 0;
    const VALUE made = rb_eval_string_protect(kSetProcs, &state);
    if (state) rb_set_errinfo(Qnil);
    if (state || !RB_TYPE_P(made, T_ARRAY)) return Qnil;
    rb_gc_register_mark_object(made);
    return made;
  }();
  return procs;
}

VALUE CallProc(int index, int argc, const VALUE* argv) {
  const VALUE procs = Procs();
  if (NIL_P(procs)) return Qnil;
  return rb_proc_call(rb_ary_entry(procs, index), rb_ary_new_from_values(argc, argv));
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

VALUE TakeBefore(VALUE arg) {
  const VALUE named = NamedGlobals();
  reinterpret_cast<SCapture*>(arg)->before = CallProc(0, 1, &named);
  return Qnil;
}

VALUE RunDefiner(VALUE arg) {
  if (void (*definer)() = reinterpret_cast<SCapture*>(arg)->definer) definer();
  return Qnil;
}

VALUE TakeAfter(VALUE arg) {
  const VALUE before = reinterpret_cast<SCapture*>(arg)->before;
  if (NIL_P(before)) return Qnil;
  const VALUE args[2] = {before, NamedGlobals()};
  return CallProc(1, 2, args);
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
  const VALUE args[2] = {from, to};
  CallProc(2, 2, args);
  if (NIL_P(to)) return;
  // Globals are set here: Ruby has no call that sets one by name.
  const VALUE globals = rb_ary_entry(to, 1);
  for (long i = 0; i < RARRAY_LEN(globals); ++i) {
    const VALUE pair = rb_ary_entry(globals, i);
    rb_gv_set(rb_id2name(SYM2ID(rb_ary_entry(pair, 0))), rb_ary_entry(pair, 1));
  }
}
