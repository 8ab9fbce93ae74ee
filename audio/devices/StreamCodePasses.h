#pragma once
// The stream passes a component's own stream code takes part in: its stages are copied into the
// sound process's code, and its variables given their data, once per trigger id of each pass.
#include <cstdint>

#include "engine/core/TriggerId.h"

class CAsmMem;
class CMonoSoundProcess;

class CStreamCodePasses {
 public:
  // Copies stage 1-3 of code into buffer at *size (stage 0, initialisation, these texts lack);
  // without a buffer only adds up the size.
  void Compile(CAsmMem* code, TriggerId id, int stage, uint8_t* buffer, int32_t* size);
  // Registers the sound process as a user of code and stores its variables' values there.
  void InitData(CAsmMem* code, TriggerId id, CMonoSoundProcess* process);

 private:
  TriggerId m_dataId = -1;
  TriggerId m_stageIds[4] = {-1, -1, -1, -1};
};
