#pragma once
// The value of an output of type String, Float, Int, Boolean or Value as stream code reads it:
// four float lanes at a data offset of the mono stream data (and of the voices of a poly section).
#include <cstdint>

class CMonoSoundProcess;
class CInstVoicesToPoly;

class CConnectorValueHolder {
 public:
  int32_t lastPassId = -1;
  int32_t monoOffset = 0;
  float value = 0.0f;
  int32_t polyOffset = 0;
  CMonoSoundProcess* process = nullptr;
  CInstVoicesToPoly* polySection = nullptr;
};

// Writes value into the four float lanes at data + offset.
void WriteFloatLanes(uint8_t* data, int32_t offset, float value);
