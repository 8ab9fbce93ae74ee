#pragma once
// Ruby work items that need no Ruby component: global-value slots, code and to_s runs.
#include <cstdint>

#include "engine/midi/MidiMessage.h"
#include "engine/component/TimedEventBase.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyTypes.h"

// Fills a slot with a long-lived interpreter value by kind (ERubyGlobalKind: Float 0.0, empty
// Array, empty Frame) and makes it a collector root. Other kinds do nothing.
class CTimedEventCreateGlobalValue : public CTimedEventBase {
 public:
  CTimedEventCreateGlobalValue(int16_t kind, VALUE* slot) : m_kind(kind), m_slot(slot) {}
  int32_t GetTypeCode() const override { return TET_None; }
  CString GetTypeName() const override { return "CreateGlobalValue"; }
  void ExecuteOnRubyThread() override;

 private:
  int16_t m_kind;
  VALUE* m_slot;
};

// Stops treating a slot as a collector root.
class CTimedEventFreeGlobalValue : public CTimedEventBase {
 public:
  explicit CTimedEventFreeGlobalValue(VALUE* slot) : m_slot(slot) {}
  int32_t GetTypeCode() const override { return TET_None; }
  CString GetTypeName() const override { return "FreeGlobalValue"; }
  void ExecuteOnRubyThread() override;

 private:
  VALUE* m_slot;
};

// Evaluates a code text (Windows-1252); an exception is dropped.
class CTimedEventRunRubyCode : public CTimedEventBase {
 public:
  explicit CTimedEventRunRubyCode(const CString& code) : m_code(code) {}
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "RunRubyCode"; }
  void ExecuteOnRubyThread() override;

 private:
  CString m_code;
};

// The to_s text of a value into the poster's string (empty when to_s raises).
class CTimedEventRunRubyToS : public CTimedEventBase {
 public:
  CTimedEventRunRubyToS(VALUE value, CString* out) : m_value(value), m_out(out) {}
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "RunRubyToS"; }
  void ExecuteOnRubyThread() override;

 private:
  VALUE m_value;
  CString* m_out;
};
