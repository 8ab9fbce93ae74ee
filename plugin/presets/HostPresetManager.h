#pragma once
// What a plug-in host asks of a schematic's program and parameter store: parameter values and
// texts, programs and chunks. The preset manager answers it itself, so that a host call reaches
// the preset components without a go-between.
#include <cstdint>

#include "platform/mfc/CString.h"

class IVst2PresetManager {
 public:
  virtual ~IVst2PresetManager() = default;
  virtual int32_t GetParameterCount() = 0;
  virtual float GetParameterValue(int32_t index) = 0;
  virtual void SetParameterValue(int32_t index, float value) = 0;
  virtual CString GetParameterName(int32_t index) = 0;
  virtual CString GetParameterLabel(int32_t index) = 0;
  virtual CString GetParameterDisplay(int32_t index) = 0;
  virtual int32_t GetCurrentProgram() = 0;
  // With notification, without repaint.
  virtual void SetCurrentProgram(int32_t program) = 0;
  virtual CString GetCurrentProgramName() = 0;
  virtual void SetCurrentProgramName(const CString& name) = 0;
  virtual CString GetProgramName(int32_t index) = 0;
  // The manager keeps the chunk buffer until the next call.
  virtual int32_t GetHostChunk(void** data, bool isPreset) = 0;
  virtual int32_t SetHostChunk(void* data, int32_t size, bool isPreset) = 0;
};
