// Ruby Marshal data, as a Ruby component's stored state holds it: the shape check first, then,
// for data it lets through, the interpreter's own loader (with the script classes' _load methods:
// Frame, Midi, Color, Font, Pen, Bitmap and the others) and a dump of what came back, on the
// interpreter's thread. The check's refusal and any exception raised inside the interpreter end
// the input quietly; a crash, a sanitizer report or a hang is a finding.
#include <string>

#include "engine/component/TimedEventBase.h"
#include "fuzz/FuzzEngineSetup.h"
#include "fuzz/FuzzRubyLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyMarshalShape.h"
#include "ruby/host/RubyTypes.h"

namespace {

struct SInput {
  const uint8_t* data;
  size_t size;
};

VALUE LoadAndDump(VALUE arg) {
  const auto* input = reinterpret_cast<const SInput*>(arg);
  VALUE text = rb_str_new(reinterpret_cast<const char*>(input->data), static_cast<long>(input->size));
  VALUE marshal = rb_const_get(rb_cObject, rb_intern("Marshal"));
  VALUE loaded = rb_funcall(marshal, rb_intern("load"), 1, text);
  rb_funcall(marshal, rb_intern("dump"), 1, loaded);
  RB_GC_GUARD(text);
  return Qnil;
}

// Runs the load and the dump as one work item of the interpreter's thread.
class CLoadItem : public CTimedEventBase {
 public:
  explicit CLoadItem(SInput input) : m_input(input) {}
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "FuzzMarshal"; }
  void ExecuteOnRubyThread() override {
    int state = 0;
    rb_protect(LoadAndDump, reinterpret_cast<VALUE>(&m_input), &state);
    if (state) rb_set_errinfo(Qnil);
  }

 private:
  SInput m_input;
};

}  // namespace

TW_FUZZ_TARGET(ruby_marshal) {
  tw::fuzz::StartEngineOnce();
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
  if (!host->IsStarted()) host->Start();
  if (!CheckMarshalShape(data, size).empty()) return;
  host->PostAndWait(new CLoadItem({data, size}), true);
  tw::fuzz::HandRubyHeapToLeakCheck();
}
