#pragma once
// How a poly section talks to its ends, and the record its initialisation passes fill.
#include <cstdint>
#include <vector>

#include "engine/support/SoundContext.h"

class CAsmMem;
class CVar;
class CConnectorOut;
class CInstVoicesToPoly;

// Kept by an envelope stage of a poly section: where its stage and fast-release words lie in the
// voice data (-1: none) and whether a released voice waits for the stage to reach 4.5.
struct SEnvelopeRecord {
  int32_t stageOffset = -1;
  int32_t fastReleaseOffset = -1;
  uint8_t hold = 0;
};

// Filled by the R2L_InitSound passes of a poly section.
class CPolyStreamEndPoints : public CSoundContext {
 public:
  CPolyStreamEndPoints();
  void Reset();
  // Each variable of the block that is not an input binding, once; the default test of an
  // input binding is a name that begins with "in".
  void AddVariables(CAsmMem* block);
  void AddVariable(CAsmMem* block, CVar* var) override;
  // An envelope stage with a code block takes part in finishing voices.
  void AddEnvelope(const SEnvelopeRecord* record);

  CInstVoicesToPoly* head = nullptr;
  std::vector<const SEnvelopeRecord*> envelopes;
  std::vector<CVar*> variables;
  std::vector<CAsmMem*> variableOwners;  // the block of each variable
};

class IPolyStreamEndPoint {
 public:
  virtual ~IPolyStreamEndPoint() = default;
  virtual bool IsSelfCompiling() = 0;
  virtual void AttachSection(CInstVoicesToPoly* head) { (void)head; }
  virtual void DetachSection(CInstVoicesToPoly* head) { (void)head; }
  virtual bool StreamIsActive() { return true; }
  virtual void AllocateOffsets(int32_t passId, int32_t* offset) { (void)passId, (void)offset; }
  virtual void InitSound(int32_t passId, CPolyStreamEndPoints* record) { (void)passId, (void)record; }
  // Appends stage code at code + *size; a null code only adds up the size.
  virtual void Compile(int32_t passId, int stage, uint8_t* code, int32_t* size) {
    (void)passId, (void)stage, (void)code, (void)size;
  }
  virtual void ReLink(int32_t passId) { (void)passId; }
  virtual void Refresh(int32_t passId) { (void)passId; }
};
