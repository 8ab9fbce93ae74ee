#pragma once
// MIDI controller streams: channel pressure, pitch bend and one control change, each held in a
// block of four floats that the frame code copies to its output. Messages of every channel count.
#include "audio/primitives/InstStreamPack.h"

enum StreamMidiValuePin { kMidiIn = 0, kMidiValueOut = 0 };
enum StreamMidiCCPin { kCCMidiIn = 0, kCCNumberIn = 1, kCCMinimumIn = 2, kCCMaximumIn = 3, kCCDefaultIn = 4 };

class CInstStreamMidiValue : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  float GetValue() const { return m_block[0]; }

 protected:
  CInstStreamMidiValue(const char* className, int nameId, int helpId, int typeId, CSynth* synth, CInstCustom* parent,
                       int x, int y);
  // The value a message gives; false for messages the component ignores.
  virtual bool Convert(const CMidiMessage& message, float* value) = 0;
  void Store(float value);

 private:
  alignas(16) float m_block[4] = {};
};

class CInstStreamMidiAftertouch : public CInstStreamMidiValue {
 public:
  CInstStreamMidiAftertouch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  bool Convert(const CMidiMessage& message, float* value) override;
};

class CInstStreamMidiPitchBend : public CInstStreamMidiValue {
 public:
  CInstStreamMidiPitchBend(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  bool Convert(const CMidiMessage& message, float* value) override;
};

// The default until a message for its controller arrives; then minimum + (maximum - minimum)
// times the controller value / 127.
class CInstStreamMidiCC : public CInstStreamMidiValue {
 public:
  CInstStreamMidiCC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  bool Convert(const CMidiMessage& message, float* value) override;

 private:
  float ReadInput(TriggerId id, int i, float unlinked);
  float Current() const;

  int32_t m_controller = 0;
  float m_minimum = 0;
  float m_maximum = 1;
  float m_default = 0;
  float m_last = 0;
  bool m_noMessage = true;
};
