#include "ruby/classes/RubyView.h"

#include <mutex>
#include <unordered_set>

#include "ruby/classes/RubyViewDrawing.h"
#include "ruby/host/RubyInterpreter.h"

namespace rubyviewclass {

// Every live View record, so that the owner of a graphics can cut the Views that draw on it from
// another thread. The records are made and freed on the Ruby thread; the set and each record's
// graphics pointer are guarded by one mutex.
std::mutex& ViewMutex() {
  static std::mutex mutex;
  return mutex;
}
// Never destroyed: the collector frees Views on the Ruby thread until the exit parks that thread,
// and the exit handlers destroy a static made after the interpreter started before they park it.
std::unordered_set<RubyViewData*>& LiveViews() {
  static auto* const views = new std::unordered_set<RubyViewData*>;
  return *views;
}

void FreeView(void* data) {
  auto* record = static_cast<RubyViewData*>(data);
  {
    std::lock_guard<std::mutex> lock(ViewMutex());
    LiveViews().erase(record);
  }
  delete record;
}

size_t ViewSize(const void*) { return sizeof(RubyViewData); }

const rb_data_type_t kViewType = {
    "View",
    {nullptr, FreeView, ViewSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

VALUE gViewClass = Qnil;

VALUE ViewGridStep(VALUE self) { return rb_float_new(RubyViewDataOf(self)->gridStep); }
VALUE ViewDefaultGridStep(VALUE self) {
  RubyViewDataOf(self);
  return rb_float_new(8.0);
}
VALUE ViewWidth(VALUE self) { return rb_float_new(RubyViewDataOf(self)->width); }
VALUE ViewHeight(VALUE self) { return rb_float_new(RubyViewDataOf(self)->height); }

}  // namespace rubyviewclass

RubyViewGraphicsLock::RubyViewGraphicsLock() { rubyviewclass::ViewMutex().lock(); }
RubyViewGraphicsLock::~RubyViewGraphicsLock() { rubyviewclass::ViewMutex().unlock(); }

void RubyViewClearGraphics(const Gdiplus::Graphics* graphics) {
  if (!graphics) return;
  std::lock_guard<std::mutex> lock(rubyviewclass::ViewMutex());
  for (RubyViewData* record : rubyviewclass::LiveViews())
    if (record->graphics == graphics) record->graphics = nullptr;
}

void DefineViewClass() {
  // No allocator: only the component makes Views.
  VALUE klass = rb_define_class("View", rb_cObject);
  rb_undef_alloc_func(klass);
  rb_define_method(klass, "gridStep", RUBY_METHOD_FUNC(rubyviewclass::ViewGridStep), 0);
  rb_define_method(klass, "defaultGridStep", RUBY_METHOD_FUNC(rubyviewclass::ViewDefaultGridStep), 0);
  rb_define_method(klass, "width", RUBY_METHOD_FUNC(rubyviewclass::ViewWidth), 0);
  rb_define_method(klass, "height", RUBY_METHOD_FUNC(rubyviewclass::ViewHeight), 0);
  rb_gc_register_address(&rubyviewclass::gViewClass);
  rubyviewclass::gViewClass = klass;
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::View, klass);
  DefineViewDrawingMethods(klass);
}

VALUE RubyViewFromData(const RubyViewData& data) {
  if (NIL_P(rubyviewclass::gViewClass)) return Qnil;
  auto* record = new RubyViewData(data);
  VALUE object = TypedData_Wrap_Struct(rubyviewclass::gViewClass, &rubyviewclass::kViewType, nullptr);
  {
    std::lock_guard<std::mutex> lock(rubyviewclass::ViewMutex());
    rubyviewclass::LiveViews().insert(record);
  }
  RTYPEDDATA_DATA(object) = record;
  return object;
}

RubyViewData* RubyViewDataOf(VALUE self) {
  return static_cast<RubyViewData*>(rb_check_typeddata(self, &rubyviewclass::kViewType));
}
