#pragma once
// The part of a timed event that components and connectors use when an event is delivered to
// them. The timed-event queue and the event classes build on it.
#include <cstdint>

class CMidiMessage;

// Type codes of timed events that the component base tells apart.
enum TimedEventType : int32_t {
  TET_Midi = 6,
  TET_ScriptValue = 21,
};

class CTimedEventBase {
 public:
  virtual ~CTimedEventBase() = default;
  virtual int32_t GetType() const = 0;
  // The MIDI message of a MIDI event; null for other events.
  virtual const CMidiMessage* GetMidiMessage() const { return nullptr; }
  // For a script value event whose value is a wrapped "Midi" object: its message; else null.
  virtual const CMidiMessage* GetScriptMidiMessage() const { return nullptr; }
  // Delivery from an output to several links: the first hook runs once before the links,
  // the second before each link's delivery.
  virtual void PrepareValue() {}
  virtual void PrepareDelivery() {}
};
