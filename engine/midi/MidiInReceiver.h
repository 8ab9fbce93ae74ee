#pragma once
// Interface through which a MIDI input device hands on what it receives.
class CMidiMessage;

class IMIDIInReceiver {
 public:
  virtual ~IMIDIInReceiver() = default;
  virtual void ReceiveMidi(int device, CMidiMessage* message) = 0;
  // The device's error notice; nothing by default.
  virtual void ReceiveMidiError(int device, CMidiMessage* message) {
    (void)device;
    (void)message;
  }
};
