#pragma once
// The script classes RubyEdit (a Ruby component's script object), RubyEditConnector (a connector
// reference) and CustomModule (the component's parent module). Everything here runs on the Ruby
// thread.
#include <array>
#include <atomic>

#include "ruby/host/RubyTypes.h"

class CInstRubyEdit;

// The interpreter-side slots of one Ruby component. The component points at them and they point
// back until either side goes; the script object wraps them. After a cleanup a new script object
// can wrap them while the old one still waits for the collector: the slots last until the last
// of them is freed.
struct SRubyEditSlots {
  CInstRubyEdit* inst = nullptr;
  VALUE object = Qnil;      // the RubyEdit object ($intern_this)
  VALUE firstInput = Qnil;  // $intern_in
  VALUE ins = Qnil;         // $intern_ins
  VALUE outs = Qnil;        // $intern_outs
  VALUE kept = Qnil;        // $intern_fouts
  bool registered = false;  // the five slots are collector roots
  std::array<VALUE*, 5> Roots() { return {&object, &firstInput, &ins, &outs, &kept}; }
  std::atomic<int> objects{0};  // script objects wrapping the slots that are not freed yet
};

// Defines RubyEdit, RubyEditConnector and CustomModule.
void DefineRubyEditClasses();
// A new RubyEdit object wrapping the slots.
VALUE NewRubyEditObject(SRubyEditSlots* slots);
// The component behind a RubyEdit object: TypeError for any other object; null when the
// component is gone.
CInstRubyEdit* RubyEditComponent(VALUE self);
// A connector reference of a script (RubyEditConnector, Integer or name) to its index; -1 when no
// connector has the name; TypeError for a value that is none of these.
int RubyEditResolveConnector(CInstRubyEdit* inst, VALUE ref, bool input);
