#pragma once
// The plug-in as the engine and its components see it: the host services they may ask for.
// The plug-in instance implements it and hands it to its engine.
#include <cstdint>

class CMidiMessage;

class IVstPlugin {
 public:
  virtual ~IVstPlugin() = default;
  virtual int32_t GetVendorVersion() = 0;
  virtual void ReservedOperation() {}
  virtual void UnmuteOutput() = 0;
  virtual void MuteOutput() = 0;
  virtual void UpdateDisplay() = 0;
  virtual void ResizeEditor() = 0;
  virtual void SetParameterEditing(int32_t index, bool begin) = 0;
  virtual void AutomateParameter(int32_t index, float value) = 0;
  // Any thread.
  virtual void QueueMidiOut(const CMidiMessage& message) = 0;
  virtual void SetInitialDelay(int32_t samples) = 0;
};
