#pragma once
// The two items that travel through the engine's timed-event queues before they reach a Ruby
// component (a script's value for an output or an input, a scheduled script method); each hands
// its Ruby job to the component's Ruby thread when due.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/midi/MidiMessage.h"
#include "engine/component/TimedEventBase.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyTypes.h"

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
  // On the Ruby thread, when a script sends the value: a Frame's samples, or an Array's first
  // elements as numbers, at most kMaxSamples, kept with the event so that a stream bridge takes
  // them inside an audio block without waiting for the interpreter. Nothing for other values.
  static constexpr int32_t kMaxSamples = 8192;
  void TakeSamples();
  // Any thread, before the event is posted: samples that a component made for the Frame it sends
  // (at most kMaxSamples), carried as TakeSamples would have read them.
  void CarrySamples(const float* samples, int32_t count);
  const std::vector<float>* GetSamples() const { return m_samples.get(); }
  int32_t outputIndex = 0;
  int32_t keptId = 0;  // 0: none

 private:
  VALUE m_value;
  std::unique_ptr<std::vector<float>> m_samples;  // freed with the event, on the Ruby thread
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
