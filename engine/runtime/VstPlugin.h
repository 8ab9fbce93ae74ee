#pragma once
// What the engine asks of the plug-in object that hosts it (the plug-in shell implements it).
#include <cstdint>

class CMidiMessage;

class IVstPlugin {
 public:
  virtual ~IVstPlugin() = default;
  virtual void SetInitialDelay(int32_t samples) = 0;
  // begin true: the user starts changing the parameter; false: the change ends.
  virtual void ParameterEdit(int32_t index, bool begin) = 0;
  virtual void SetParameterAutomated(int32_t index, float value) = 0;
  virtual void SendMidiEvent(const CMidiMessage& message) = 0;
  // The host's editor window takes the size of the editor again (a front panel changed size).
  virtual void ResizeEditor() {}
  // The host shows the parameters' names and values again.
  virtual void UpdateDisplay() {}
  // While muted, audio blocks write silence instead of running the engine.
  virtual void SetOutputMuted(bool muted) { (void)muted; }
  // The plug-in's version as the host is told it; 0 when there is none.
  virtual int32_t GetVendorVersion() { return 0; }
};
