#pragma once
// The sound being built by the R2L_InitSound pass: its pass id, the value outputs that feed it and
// the poly section it belongs to (null for a mono section). The audio subsystem builds on it.
#include <cstdint>
#include <vector>

class CConnectorOut;
class CInstVoicesToPoly;

class CSoundContext {
 public:
  virtual ~CSoundContext() = default;
  int32_t passId = -1;
  CInstVoicesToPoly* polySection = nullptr;
  std::vector<CConnectorOut*> valueOutputs;
};
