/*
 * Defines the Ruby classes through which a script reaches its component, partly as C functions and
 * partly as Ruby text evaluated at start-up. A script object wraps the component's slots, and the
 * C methods go through them to find the component; once it is gone, they return nil, except
 * ombrRunMethod, which raises. Values a script sends or schedules are stored in the component
 * under a new id, and the queued event carries that id. DefineRubyEditClasses has to run before
 * NewRubyEditObject, which needs the class it creates.
 */
#include "ruby/component/RubyEditClass.h"

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/GuiEvents.h"
#include "engine/runtime/TimedEvent.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/component/RubyEditGuiRequests.h"
#include "ruby/component/RubyEditViewMethods.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyMidi.h"
#include "ruby/host/RubyValues.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyWorkItems.h"

namespace {

void FreeRubyEdit(void* data) {
  auto* slots = static_cast<SRubyEditSlots*>(data);
  // A freed object is never the current one (that one is a root); a newer object still wraps the
  // slots while the count is above zero.
  if (--slots->objects > 0) return;
  // A component that is still attached is told and decides about the slots. Without one they are
  // deleted here, but not while registered, because the collector would go on reading the
  // addresses of its roots.
  if (slots->inst)
    slots->inst->OnScriptObjectFreed();
  else if (!slots->registered)
    delete slots;
}

// Freed during the sweep itself (FreeRubyEdit calls no interpreter function), so a collection that
// a closing plug-in runs has handed its removed components over before the close returns.
const rb_data_type_t kRubyEditType = {"RubyEdit", {nullptr, FreeRubyEdit, nullptr, nullptr, {nullptr}}, nullptr,
                                      nullptr, RUBY_TYPED_FREE_IMMEDIATELY};
// The module is owned by the schematic; the object only refers to it.
const rb_data_type_t kCustomModuleType = {"CustomModule", {nullptr, nullptr, nullptr, nullptr, {nullptr}}, nullptr,
                                          nullptr, 0};

VALUE g_rubyEditClass = Qnil;
VALUE g_customModuleClass = Qnil;

// The engine's event time, or 0 for a component without an engine.
double Now(CInst* inst) {
  IEngineServices* engine = inst->GetEngine();
  return engine ? engine->GetEventTime() : 0.0;
}

// A connector reference: a RubyEditConnector (its index), an Integer, or a name (string
// conversion; TypeError when not string-like). -1 when no connector has the name.
int ResolveConnector(CInstRubyEdit* inst, VALUE ref, bool input) {
  // A RubyEditConnector is replaced by its index and then takes the Integer path below.
  if (ClassNameIs(ref, "RubyEditConnector")) ref = rb_funcall(ref, rb_intern("index"), 0);
  // The number comes back as given, even when negative or past the last connector, so the range is
  // the caller's concern.
  if (RB_INTEGER_TYPE_P(ref)) return NUM2INT(ref);
  // This may raise, and a raise jumps over C++ destructors, so it comes before the CString is
  // built.
  const VALUE text = rb_string_value(&ref);
  const CString name(RSTRING_PTR(text), static_cast<int>(RSTRING_LEN(text)));
  const int count = input ? inst->GetInputCount() : inst->GetOutputCount();
  // With duplicate names the lowest index wins.
  for (int i = 0; i < count; ++i)
    if (inst->GetConnectorName(input, i) == name) return i;
  return -1;
}

CInstRubyEdit* Component(VALUE self) { return RubyEditComponent(self); }

// output(value) / output(connector, value) / output(connector, value, time)
VALUE RubyEditOutput(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = Component(self);
  if (!inst || argc == 0) return Qnil;
  CSynth* synth = inst->GetSynth();
  // Read once, so that a call without a time compares exactly equal to now further down.
  const double now = Now(inst);
  VALUE ref = INT2FIX(0);
  VALUE value = argv[0];
  double time = now;
  if (argc >= 2) {
    ref = argv[0];
    value = argv[1];
  }
  // Raises TypeError for something that is not a number, before any value is kept or event
  // created.
  if (argc >= 3) time = NUM2DBL(argv[2]);
  if (!synth) return Qnil;
  const int index = ResolveConnector(inst, ref, false);
  // An unknown name (-1) or an index out of range drops the call quietly; the script gets nil as
  // it does on success.
  if (index < 0 || index >= inst->GetOutputCount()) return Qnil;
  CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(index));
  const int type = out->GetDataType();
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();

  CMidiMessage message;
  // A Midi object on a MIDI connector travels as a message and needs no kept value. Whatever fails
  // one of these tests, including a Midi object that cannot be converted, goes on to the general
  // paths below.
  if (type == CT_Midi && ClassNameIs(value, "Midi") && MidiMessageFromValue(value, &message)) {
    auto* event = new CTimedEventMIDI(nullptr);
    event->SetMessage(message);
    event->SetSource(out);
    event->SetTime(time);
    event->SetReleaseOnScriptThread(true);
    host->QueueTimedEvent(event);
    return Qnil;
  }
  // The collector does not scan events on the C++ heap, so the value is stored with the component
  // before an event refers to it. The id lets the entry be released later.
  const int32_t id = static_cast<int32_t>(inst->NewTriggerId());
  inst->KeepValue(id, value);
  // Value connectors take this path for any time, other connectors only for a future one. With now
  // at 10.0, a trigger output for 10.5 is queued here, while one for 10.0 or 9.5 goes on to the
  // immediate path below.
  if (type == CT_Value || time > now) {
    // The output element changes at once only when the value is meant for this moment. For another
    // time it is left alone here, and the event carries the index and id.
    if (time == now) inst->SetOutputValue(index, value);
    auto* event = new CTimedEventValue(nullptr, value);
    event->TakeSamples();  // for a stream bridge on the link, which reads no script value itself
    event->SetSource(out);
    event->outputIndex = index;
    event->keptId = id;
    event->SetTime(time);
    event->SetReleaseOnScriptThread(true);
    host->QueueTimedEvent(event);
    return Qnil;
  }
  // Reached by connectors of other types when the time is now or past: the element is written
  // first, so it already holds the value when the trigger goes out.
  inst->SetOutputValue(index, value);
  // During a trigger the output is handed to the component with its index and id instead of being
  // queued here. The requested time is not passed on.
  if (inst->IsInTrigger()) {
    inst->DeferOutput(index, id);
    return Qnil;
  }
  auto* event = new CTimedEventTrigger();
  event->SetSource(out);
  event->SetTime(time);
  // The trigger carries the kept value's id in word1, as the value events do in keptId.
  event->word1 = id;
  event->SetReleaseOnScriptThread(true);
  host->QueueGuiEvent(event);
  return Qnil;
}

// input(value) / input(connector, value) / input(connector, value, time)
VALUE RubyEditInput(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = Component(self);
  if (!inst || argc == 0) return Qnil;
  VALUE ref = INT2FIX(0);
  VALUE value = argv[0];
  double time = Now(inst);
  if (argc >= 2) {
    ref = argv[0];
    value = argv[1];
  }
  if (argc >= 3) time = NUM2DBL(argv[2]);
  if (!inst->GetSynth()) return Qnil;
  const int index = ResolveConnector(inst, ref, true);
  if (index < 0) return Qnil;
  const int32_t id = static_cast<int32_t>(inst->NewTriggerId());
  inst->KeepValue(id, value);
  // Aimed at the component itself. Unlike output, nothing is set directly: even a value for the
  // current time goes through the queue, so the script does not see the input change within this
  // call.
  auto* event = new CTimedEventValue(inst, value);
  event->SetIndex(static_cast<uint16_t>(index));
  event->keptId = id;
  event->SetTime(time);
  event->SetReleaseOnScriptThread(true);
  CRubyInterpreter::GetInstance()->QueueTimedEvent(event);
  return Qnil;
}

// watch(value) shows a value without a label, watch(label, value) shows both. A call without
// arguments shows nil.
VALUE RubyEditWatch(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = Component(self);
  if (!inst) return Qnil;
  VALUE label = Qnil;
  VALUE value = Qnil;
  if (argc == 1) value = argv[0];
  if (argc >= 2) {
    label = argv[0];
    value = argv[1];
  }
  CString valueText;
  // nil gets a text of its own because its to_s is an empty string.
  if (NIL_P(value))
    valueText = "nil";
  else if (value == Qfalse)
    valueText = "false";
  else if (!ProtectedToS(value, valueText))
    return Qnil;
  CString labelText;
  // A label that cannot be converted is only left out, whereas a value that cannot be converted
  // ends the call above and keeps the previous watch.
  if (label != Qfalse && !NIL_P(label) && !ProtectedToS(label, labelText)) labelText.Empty();
  inst->SetWatch(labelText, valueText);
  return Qnil;
}

VALUE RubyEditTime(VALUE self) {
  CInstRubyEdit* inst = Component(self);
  // Without a synth the script gets nil, not the 0 that Now returns without an engine.
  if (!inst || !inst->GetSynth()) return Qnil;
  return DBL2NUM(Now(inst));
}

// Registered with -1 arguments, as are setupInputVariables and clearErrors, so a script may pass
// extra arguments and they are ignored.
VALUE RubyEditClearEvents(int, VALUE*, VALUE self) {
  if (CInstRubyEdit* inst = Component(self)) inst->ClearEvents();
  return Qnil;
}

// The Ruby method doLoad calls this after replacing $intern_ins and before init, so that init runs
// with refreshed variables.
VALUE RubyEditSetupInputVariables(int, VALUE*, VALUE self) {
  if (CInstRubyEdit* inst = Component(self)) inst->UpdateInstanceVariables();
  return Qnil;
}

VALUE RubyEditClearErrors(int, VALUE*, VALUE self) {
  if (CInstRubyEdit* inst = Component(self)) inst->ClearErrorText();
  return Qnil;
}

// scheduleMethod(name, arguments..., time)
VALUE RubyEditScheduleMethod(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = Component(self);
  if (!inst || argc < 2) return Qnil;
  // The conversions that may raise come before anything that needs destroying.
  const double time = NumberToDouble(argv[argc - 1]);
  const CString name = ValueToCString(argv[0]);
  if (name.IsEmpty()) return Qnil;
  // Everything between the name and the time: scheduleMethod(:play, 60, 100, t) has argc 4 and
  // gives [60, 100], and scheduleMethod(:play, t) gives an empty array.
  const VALUE args = rb_ary_new_from_values(argc - 2, argv + 1);
  const int32_t id = static_cast<int32_t>(inst->NewTriggerId());
  // The array is kept under the id because the event's own pointer to it does not protect it from
  // the collector.
  inst->KeepValue(id, args);
  auto* event = new CTimedEventScheduledMethod(inst);
  event->method = name;
  event->arguments = args;
  event->keptId = id;
  event->SetTime(time);
  event->SetReleaseOnScriptThread(true);
  CRubyInterpreter::GetInstance()->QueueTimedEvent(event);
  return Qnil;
}

VALUE RubyEditCaption(VALUE self) {
  CInstRubyEdit* inst = Component(self);
  return inst ? RubyStringFromCString(inst->GetLabel()) : Qnil;
}

VALUE RubyEditParent(VALUE self) {
  CInstRubyEdit* inst = Component(self);
  CInstCustom* parent = inst ? inst->GetParent() : nullptr;
  if (!parent) return Qnil;
  // Each call makes a new wrapper, so two results of parent are different objects even for the
  // same module.
  return rb_data_typed_object_wrap(g_customModuleClass, parent, &kCustomModuleType);
}

// Runs a call the component stored under the id. ombrRunMethodTimeout calls it on a separate Ruby
// thread and returns the result inside an array, so a method that returned nil gives [nil], while
// a plain nil means that the time ran out.
VALUE RubyEditRunMethod(VALUE self, VALUE id) {
  CInstRubyEdit* inst = Component(self);
  if (!inst) rb_raise(rb_eArgError, "the component is gone");
  return inst->RunStoredCall(id);
}

VALUE RubyEditSetTimeout(VALUE self, VALUE ms) {
  CInstRubyEdit* inst = Component(self);
  if (!inst) return Qnil;
  // A string or a negative number selects the global timeout; 0 is stored as 0. The script gets
  // back the timeout now in effect, which need not be the number it passed.
  int32_t value = RB_TYPE_P(ms, T_STRING) ? -1 : NumberToInt(ms);
  inst->SetTimeout(value < 0 ? CInstRubyEdit::kUseGlobalTimeout : value);
  return INT2NUM(inst->GetEffectiveTimeout());
}

VALUE RubyEditTimeout(VALUE self) {
  CInstRubyEdit* inst = Component(self);
  return inst ? INT2NUM(inst->GetEffectiveTimeout()) : Qnil;
}

// Stand behind saveState and loadState until a script defines its own. doSave and doLoad can
// therefore call both without checking: the saved third element is then nil, and loading it does
// nothing.
VALUE RubyEditNil0(VALUE) { return Qnil; }
VALUE RubyEditNil1(VALUE, VALUE) { return Qnil; }

VALUE CustomModuleCaption(VALUE self) {
  // Raises TypeError when self wraps anything other than a custom module.
  auto* module = static_cast<CInstCustom*>(rb_check_typeddata(self, &kCustomModuleType));
  return module ? RubyStringFromCString(module->GetLabel()) : Qnil;
}

// Methods of RubyEdit written in Ruby.
constexpr const char* kRubyEditText = R"RUBY(
class RubyEdit
  def doSave
    Marshal.dump([@ins, @outs, saveState])
  end

  def doLoad(data)
    return nil unless data.is_a?(String)
    arrays = Marshal.load(data)
    $intern_ins = arrays[0]
    $intern_outs = arrays[1]
    $intern_in = $intern_ins[0] if $intern_ins.is_a?(Array)
    if singleton_methods.include?(:init)
      setupInputVariables
      begin
        init
      rescue Exception
      end
    end
    loadState(arrays[2]) if arrays.size > 2
    nil
  end

  def parse(t, f)
  end

  def methodArgCount(m)
    respond_to?(m) ? method(m).arity : -999
  end

  def marshal_dump
    nil
  end

  def marshal_load(v)
  end

  def ombrRunMethodTimeout(data, timeout)
    t = Thread.new do
      Thread.current.report_on_exception = false
      send(:ombrRunMethod, data)
    end
    t.priority = 100
    if t.join(timeout)
      [t.value]
    else
      t.kill
      t.join(1)
      nil
    end
  end

  def ombrEvalProc
    instance_eval(&@intern_ombrEvalProc) unless @intern_ombrEvalProc.nil?
  end

  # The process belongs to the host: ending it at once is refused like exit.
  def exit!(*)
    raise SystemExit, "exit"
  end

  private :exit!
  private :doLoad, :doSave, :setupInputVariables, :clearErrors, :ombrEvalProc, :ombrRunMethodTimeout, :ombrRunMethod
end
)RUBY";

// A connector reference that behaves like its index in arithmetic and equals either its index or
// its name. coerce lets it stand on the right of a number: with index 2, 5 - c becomes
// RubyEditConnector.new(5, "") - c, which is 3. The String methods are replaced for the whole
// interpreter so that a name on the left also matches a connector. They compare other values with
// eql?, since using == there would call itself without end.
constexpr const char* kConnectorText = R"RUBY(
class RubyEditConnector
  include Comparable

  def initialize(i, s)
    @index = i
    @name = s
  end

  def index
    @index
  end

  def name
    @name
  end

  def ==(v)
    @index == v || @name == v
  end

  def coerce(v)
    [RubyEditConnector.new(v, ""), self]
  end

  def <=>(v)
    if v.is_a?(RubyEditConnector)
      @index <=> v.index
    elsif v.is_a?(Numeric)
      @index <=> v
    else
      a, b = v.coerce(self)
      a <=> b
    end
  rescue Exception
    nil
  end

  def +(v)
    return @index + v.index if v.is_a?(RubyEditConnector)
    return @index + v if v.is_a?(Numeric)
    a, b = v.coerce(self)
    a.index + b.index
  end

  def -(v)
    return @index - v.index if v.is_a?(RubyEditConnector)
    return @index - v if v.is_a?(Numeric)
    a, b = v.coerce(self)
    a.index - b.index
  end

  def *(v)
    return @index * v.index if v.is_a?(RubyEditConnector)
    return @index * v if v.is_a?(Numeric)
    a, b = v.coerce(self)
    a.index * b.index
  end

  def /(v)
    return @index / v.index if v.is_a?(RubyEditConnector)
    return @index / v if v.is_a?(Numeric)
    a, b = v.coerce(self)
    a.index / b.index
  end
end

class String
  def ==(s)
    s.is_a?(RubyEditConnector) ? s == self : eql?(s)
  end

  def ===(s)
    s.is_a?(RubyEditConnector) ? s == self : eql?(s)
  end
end
)RUBY";

}  // namespace

VALUE NewRubyEditObject(SRubyEditSlots* slots) {
  const VALUE object = rb_data_typed_object_wrap(g_rubyEditClass, slots, &kRubyEditType);
  // Counted only once the wrapper exists, so a raise during allocation leaves the count right.
  // FreeRubyEdit takes one off for each wrapper.
  ++slots->objects;
  return object;
}

int RubyEditResolveConnector(CInstRubyEdit* inst, VALUE ref, bool input) { return ResolveConnector(inst, ref, input); }

CInstRubyEdit* RubyEditComponent(VALUE self) {
  // The slots stay allocated while a script object wraps them, so inst can be read even after the
  // component has gone.
  auto* slots = static_cast<SRubyEditSlots*>(rb_check_typeddata(self, &kRubyEditType));
  return slots ? slots->inst : nullptr;
}

void DefineRubyEditClasses() {
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
  g_rubyEditClass = rb_define_class("RubyEdit", rb_cObject);
  // Without an allocator, RubyEdit.new, dup and clone raise TypeError. Every RubyEdit object
  // therefore comes from NewRubyEditObject and is counted in its slots.
  rb_undef_alloc_func(g_rubyEditClass);
  // The collector does not look into C++ globals by itself; registering the address keeps the
  // class alive and the variable valid.
  rb_gc_register_address(&g_rubyEditClass);
  const VALUE k = g_rubyEditClass;
  rb_define_method(k, "output", RUBY_METHOD_FUNC(RubyEditOutput), -1);
  rb_define_method(k, "input", RUBY_METHOD_FUNC(RubyEditInput), -1);
  rb_define_method(k, "watch", RUBY_METHOD_FUNC(RubyEditWatch), -1);
  rb_define_method(k, "time", RUBY_METHOD_FUNC(RubyEditTime), 0);
  rb_define_method(k, "clearEvents", RUBY_METHOD_FUNC(RubyEditClearEvents), -1);
  rb_define_method(k, "setupInputVariables", RUBY_METHOD_FUNC(RubyEditSetupInputVariables), -1);
  rb_define_method(k, "clearErrors", RUBY_METHOD_FUNC(RubyEditClearErrors), -1);
  rb_define_method(k, "scheduleMethod", RUBY_METHOD_FUNC(RubyEditScheduleMethod), -1);
  rb_define_method(k, "caption", RUBY_METHOD_FUNC(RubyEditCaption), 0);
  rb_define_method(k, "parent", RUBY_METHOD_FUNC(RubyEditParent), 0);
  rb_define_method(k, "ombrRunMethod", RUBY_METHOD_FUNC(RubyEditRunMethod), 1);
  rb_define_method(k, "setTimeout", RUBY_METHOD_FUNC(RubyEditSetTimeout), 1);
  rb_define_method(k, "timeout", RUBY_METHOD_FUNC(RubyEditTimeout), 0);
  // Defined on the class, so a method of the same name on the script object takes precedence.
  rb_define_method(k, "saveState", RUBY_METHOD_FUNC(RubyEditNil0), 0);
  rb_define_method(k, "loadState", RUBY_METHOD_FUNC(RubyEditNil1), 1);
  DefineRubyEditViewMethods(k);
  DefineRubyEditGuiMethods(k);
  host->SetClass(ERubyClass::RubyEdit, g_rubyEditClass);

  g_customModuleClass = rb_define_class("CustomModule", rb_cObject);
  rb_undef_alloc_func(g_customModuleClass);
  rb_gc_register_address(&g_customModuleClass);
  rb_define_method(g_customModuleClass, "caption", RUBY_METHOD_FUNC(CustomModuleCaption), 0);

  int state = 0;
  // Evaluated after the C methods are defined, because the text ends by making some of them
  // private, and private raises NameError for a method that does not exist.
  EvalCode(kRubyEditText, &state);
  // An error in the text is cleared so that it does not surface in later Ruby calls; set-up
  // continues with what was defined before it.
  if (state) rb_set_errinfo(Qnil);
  EvalCode(kConnectorText, &state);
  if (state) rb_set_errinfo(Qnil);
  // The class comes from the text evaluated just above; rb_const_get would raise if the constant
  // did not exist yet.
  host->SetClass(ERubyClass::RubyEditConnector, rb_const_get(rb_cObject, rb_intern("RubyEditConnector")));
}
