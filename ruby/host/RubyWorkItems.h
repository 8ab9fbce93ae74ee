#pragma once
// Ruby work items that need no Ruby component: global-value slots, code and to_s runs, and the two
// items that travel through the engine's timed-event queues first (a script's value for an output
// or an input, a scheduled script method) and hand their Ruby job on when due.
#include <cstdint>

#include "engine/midi/MidiMessage.h"
#include "engine/synth/TimedEventBase.h"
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

// A script's value for an output (with a source connector) or for a component's event input
// (without). Made by the script API on the Ruby thread with the release-on-Ruby-thread flag.
class CTimedEventValue : public CTimedEventBase {
 public:
  explicit CTimedEventValue(CInst* target = nullptr, VALUE value = Qnil) : CTimedEventBase(target), m_value(value) {}
  int32_t GetTypeCode() const override { return TET_ScriptValue; }
  CString GetTypeName() const override { return "Value"; }
  void Execute() override;
  const CMidiMessage* GetScriptMidiMessage() const override;

  VALUE GetValue() const { return m_value; }
  void SetValue(VALUE value) { m_value = value; }
  int32_t outputIndex = 0;
  int32_t keptId = 0;  // 0: none

 private:
  VALUE m_value;
  mutable CMidiMessage m_midi;  // the last message handed out by GetScriptMidiMessage
};

// A script method to call when due, with an argument Array (nil: none).
class CTimedEventScheduledMethod : public CTimedEventBase {
 public:
  explicit CTimedEventScheduledMethod(CInst* target = nullptr) : CTimedEventBase(target) {}
  int32_t GetTypeCode() const override { return TET_ScriptValue; }
  CString GetTypeName() const override { return "ScheduleMethod"; }
  void Execute() override;

  CString method;
  VALUE arguments = Qnil;
  int32_t keptId = -1;
};

// The play-state value event of a component: a script value of true or false.
CTimedEventBase* MakeRubyPlayStateEvent(CInst* component, bool playing);
