#pragma once
// The script class Midi: one MIDI message (a short channel or system message, or a block of
// system-exclusive bytes) owned by its interpreter object. Everything here runs on the Ruby
// thread unless said.
#include <cstdint>
#include <vector>

#include "engine/midi/MidiMessage.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyTypes.h"

// The native record of a Midi object. The fields hold what the script set (setters keep all 8
// bits); Message() is the engine's form of it, kept in step after every change.
struct SMidiRecord {
  uint8_t status = 0;
  uint8_t channel = 16;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  std::vector<uint8_t> sysex;

  CMidiMessage ToMessage() const;
  void FromMessage(const CMidiMessage& message);
  // Status as a script reads it: for a system message the whole status byte.
  int StatusByte() const;
};

// Defines Midi under Object.
void DefineMidiClass();

// A new Midi object owning a copy of the message.
VALUE NewMidiValue(const CMidiMessage& message);
// The record of a Midi object; null for any other value (never raises).
SMidiRecord* GetMidiRecord(VALUE value);
// Copies the message of a Midi object into out; false (out untouched) for any other value.
bool MidiMessageFromValue(VALUE value, CMidiMessage* out);

// Sysex bytes as text: two upper-case hex digits per byte, no separators.
CString SysexToHexText(const std::vector<uint8_t>& bytes);
// Text to sysex bytes, framed by F0 ... F7 (see the class's notes in RubyMidi.cpp).
std::vector<uint8_t> SysexFromHexText(const CString& text);
