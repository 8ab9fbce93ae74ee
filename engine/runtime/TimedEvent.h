/*
 * Both events hold their payload as a member, filled in before posting and read back through the
 * accessors while the event lives.
 */
#pragma once
// The timed events of the engine itself: a MIDI message for a component and a string value.
#include "engine/midi/MidiMessage.h"
#include "engine/component/TimedEventBase.h"

class CTimedEventMIDI : public CTimedEventBase {
 public:
  explicit CTimedEventMIDI(CInst* target) : CTimedEventBase(target, 0.0) {}
  int32_t GetTypeCode() const override { return TET_Midi; }
  CString GetTypeName() const override { return "MIDI"; }
  const CMidiMessage* GetMidiMessage() const override { return &m_message; }

  // Edits the event's own message in place; drop the reference once the event is posted, since the
  // queue disposes of it after running.
  CMidiMessage& Message() { return m_message; }
  void SetMessage(const CMidiMessage& message) { m_message = message; }

 private:
  CMidiMessage m_message;  // empty: status 0, data 0 and 0
};

class CTimedEventString : public CTimedEventBase {
 public:
  explicit CTimedEventString(CInst* target) : CTimedEventBase(target, 0.0) {}
  int32_t GetTypeCode() const override { return TET_String; }
  CString GetTypeName() const override { return "String"; }
  // One level only: set "a", save, set "b", restore gives "a"; a second save overwrites the first.
  void SaveValue() override { m_saved = m_value; }
  void RestoreValue() override { m_value = m_saved; }
  virtual CString GetValue() const { return m_value; }
  virtual void SetValue(const CString& value) { m_value = value; }

 private:
  CString m_value;
  CString m_saved;
};
