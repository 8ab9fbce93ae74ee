/*
 * Lets a script redraw, measure and resize the view reached through one of its component's inputs,
 * and capture the mouse for it. The methods find the component from self, pick the input with
 * ViewInput and send the request through it under a new trigger id. Redraws, mouse capture and
 * area queries call the input directly, while setViewSize and showInParent queue an event for the
 * GUI. Where the component is missing, they return nil.
 */
#include "ruby/component/RubyEditViewMethods.h"

#include "engine/core/EngineEditor.h"
#include "engine/component/ConnectorIn.h"
#include "engine/synth/GuiEvents.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/component/RubyEditClass.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"

namespace rubyeditview {

// An "input, default 0" argument: absent, nil or false give input 0, anything else is resolved;
// null when the index is not an input.
CConnectorIn* ViewInput(CInstRubyEdit* inst, int argc, const VALUE* argv, int at) {
  // The count is tested first because argv is null when setViewSize and showInParent ask for the
  // default input with argc 0.
  const bool useDefault = argc <= at || NIL_P(argv[at]) || argv[at] == Qfalse;
  const int index = useDefault ? 0 : RubyEditResolveConnector(inst, argv[at], true);
  return index >= 0 && index < inst->GetInputCount() ? inst->GetInput(index) : nullptr;
}

double Now(CInstRubyEdit* inst) {
  IEngineServices* engine = inst->GetEngine();
  return engine ? engine->GetEventTime() : 0.0;
}

// redraw / redraw(input) / redraw(input, area): the area in grid units of the view.
VALUE RubyEditRedraw(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  if (!inst) return Qnil;
  CConnectorIn* in = ViewInput(inst, argc, argv, 0);
  if (!in) return Qnil;
  float rect[4];
  // An area that doesn't convert falls back to redrawing the whole view, so a bad second argument
  // doesn't cancel the request.
  if (argc >= 2 && RectFromRuby(argv[1], 1.0f, rect)) {
    Gdiplus::RectF area(rect[0], rect[1], rect[2], rect[3]);
    in->R2L_RedrawViewArea(inst->NewTriggerId(), &area);
  } else {
    in->R2L_RedrawView(inst->NewTriggerId());
  }
  return Qnil;
}

VALUE RubyEditCaptureMouse(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  IEngineEditor* editor = inst ? GetEngineEditor(inst->GetEngine()) : nullptr;
  if (!editor) return Qnil;
  CConnectorIn* in = ViewInput(inst, argc, argv, 0);
  // The editor records the component as capture holder and mouse-up waiter even when no input was
  // found; only the request to the view depends on the input. releaseMouse takes back both records
  // in the same way.
  editor->SetCaptureHolder(inst);
  editor->AddMouseUpWaiter(inst);
  if (in) in->R2L_CaptureMouse(inst->NewTriggerId());
  return Qnil;
}

VALUE RubyEditReleaseMouse(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  IEngineEditor* editor = inst ? GetEngineEditor(inst->GetEngine()) : nullptr;
  if (!editor) return Qnil;
  CConnectorIn* in = ViewInput(inst, argc, argv, 0);
  editor->SetCaptureHolder(nullptr);
  editor->RemoveMouseUpWaiter(inst);
  if (in) in->R2L_ReleaseMouse(inst->NewTriggerId());
  return Qnil;
}

// The view area reached through the input: [x, y, width, height] in grid units, or none.
const Gdiplus::RectF* ViewArea(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  if (!inst) return nullptr;
  CConnectorIn* in = ViewInput(inst, argc, argv, 0);
  return in ? in->R2L_GetViewArea(inst->NewTriggerId()) : nullptr;
}

VALUE RubyEditGetViewSize(int argc, VALUE* argv, VALUE self) {
  const Gdiplus::RectF* area = ViewArea(argc, argv, self);
  return area ? rb_ary_new_from_args(2, rb_float_new(area->Width), rb_float_new(area->Height)) : Qnil;
}

VALUE RubyEditGetViewPos(int argc, VALUE* argv, VALUE self) {
  const Gdiplus::RectF* area = ViewArea(argc, argv, self);
  return area ? rb_ary_new_from_args(2, rb_float_new(area->X), rb_float_new(area->Y)) : Qnil;
}

// setViewSize(size) / setViewSize(input, size): a size [w, h] or an area [x, y, w, h].
VALUE RubyEditSetViewSize(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  if (!inst || argc == 0) return Qnil;
  // A lone argument is the size itself and the view is that of input 0; with two, the first names
  // the input.
  const VALUE size = argc == 1 ? argv[0] : argv[1];
  if (!RB_TYPE_P(size, T_ARRAY) || RARRAY_LEN(size) < 2) return Qnil;
  // Four or more elements are read as an area, whose size starts at index 2: [5, 6, 20, 10] gives
  // 20 by 10, as does [20, 10] from index 0. With three elements the first two are the size.
  const long first = RARRAY_LEN(size) >= 4 ? 2 : 0;
  const float width = NumberToFloatScaled(rb_ary_entry(size, first), 1.0f);
  const float height = NumberToFloatScaled(rb_ary_entry(size, first + 1), 1.0f);
  CConnectorIn* in = argc == 1 ? ViewInput(inst, 0, nullptr, 0) : ViewInput(inst, argc, argv, 0);
  if (!in) return Qnil;
  // The resize waits in the GUI queue, so getViewSize called right after it may still report the
  // old size.
  CRubyInterpreter::GetInstance()->QueueGuiEvent(
      new CTimedEventSetViewSize(Now(inst), in, inst->NewTriggerId(), width, height));
  return Qnil;
}

// showInParent(flag) / showInParent(input, flag): only true and false do anything.
VALUE RubyEditShowInParent(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  if (!inst || argc == 0) return Qnil;
  const VALUE flag = argc == 1 ? argv[0] : argv[1];
  // The comparison is with the two Ruby objects themselves, so nil, 0 or 1 leave the setting alone
  // instead of counting as true or false.
  if (flag != Qtrue && flag != Qfalse) return Qnil;
  CConnectorIn* in = argc == 1 ? ViewInput(inst, 0, nullptr, 0) : ViewInput(inst, argc, argv, 0);
  if (!in) return Qnil;
  CRubyInterpreter::GetInstance()->QueueGuiEvent(
      new CTimedEventSetShowInParent(Now(inst), in, inst->NewTriggerId(), flag == Qtrue));
  return Qnil;
}

}  // namespace rubyeditview

void DefineRubyEditViewMethods(VALUE k) {
  // Arity -1 hands the functions argc and argv, which makes the leading input optional and leaves
  // checking the count to them.
  rb_define_method(k, "redraw", RUBY_METHOD_FUNC(rubyeditview::RubyEditRedraw), -1);
  rb_define_method(k, "captureMouse", RUBY_METHOD_FUNC(rubyeditview::RubyEditCaptureMouse), -1);
  rb_define_method(k, "releaseMouse", RUBY_METHOD_FUNC(rubyeditview::RubyEditReleaseMouse), -1);
  rb_define_method(k, "getViewSize", RUBY_METHOD_FUNC(rubyeditview::RubyEditGetViewSize), -1);
  rb_define_method(k, "getViewPos", RUBY_METHOD_FUNC(rubyeditview::RubyEditGetViewPos), -1);
  rb_define_method(k, "setViewSize", RUBY_METHOD_FUNC(rubyeditview::RubyEditSetViewSize), -1);
  rb_define_method(k, "showInParent", RUBY_METHOD_FUNC(rubyeditview::RubyEditShowInParent), -1);
}
