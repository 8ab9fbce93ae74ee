/*
 * Runs small Ruby jobs on the Ruby thread; a slot that the create item fills and roots must stay
 * in place until the free item unregisters that same address.
 */
#include "ruby/host/RubyWorkItems.h"

#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"

void CTimedEventCreateGlobalValue::ExecuteOnRubyThread() {
  if (!m_slot) return;
  switch (m_kind) {
    case RGK_Float: *m_slot = DBL2NUM(0.0); break;
    case RGK_Array: *m_slot = rb_ary_new(); break;
    case RGK_Frame: *m_slot = NewEmptyFrameValue(); break;
    default: return;
  }
  // The collector reads through the address, so a value put in the slot later is kept too.
  rb_gc_register_address(m_slot);
}

void CTimedEventFreeGlobalValue::ExecuteOnRubyThread() {
  if (m_slot) rb_gc_unregister_address(m_slot);
}

void CTimedEventRunRubyCode::ExecuteOnRubyThread() {
  if (m_code.IsEmpty()) return;
  int state = 0;
  EvalCode(m_code, &state);
  if (state) rb_set_errinfo(Qnil);
}

void CTimedEventRunRubyToS::ExecuteOnRubyThread() {
  CString text;
  ProtectedToS(m_value, text);
  if (m_out) CRubyInterpreter::GetInstance()->DeliverResult([&] { *m_out = text; });
}
