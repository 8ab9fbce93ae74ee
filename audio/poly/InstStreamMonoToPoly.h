#pragma once
// Makes a mono value available to every voice of a poly section: the mono code stores lane 0 of
// its input in all four floats of a value block that every voice then reads.
#include <cstdint>

#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"

class CAsmMem;

namespace MonoToPolyPins {
namespace In { enum : int { kMono }; }
namespace Out { enum : int { kPoly }; }
}  // namespace MonoToPolyPins

class CInstStreamMonoToPoly : public CInst, public IStreamEndPoint {
 public:
  CInstStreamMonoToPoly(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamMonoToPoly() override;

  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;

  // The mono side, as an end point of the mono section.
  void EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) override;
  void EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) override;
  void EndPointInit(TriggerId stamp, CMonoSoundProcess* process) override;

  // The poly side, as the source at the top of a poly section.
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;
  void L2R_OffsetChange(TriggerId id, CInst* inst, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;

  const float* GetValueBlock() const { return m_value; }
  static const char* const kMonoText;
  static const char* const kPolyText;

 private:
  void BindInput(TriggerId id);

  CAsmMem* m_mono = nullptr;
  CAsmMem* m_poly = nullptr;
  alignas(16) float m_value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  int32_t m_outputOffset = 0;
  int32_t m_endOffsetId = -1;
  int32_t m_endCompileIds[4] = {-1, -1, -1, -1};
  int32_t m_endInitId = -1;
  int32_t m_offsetId = -1;
  int32_t m_compileIds[4] = {-1, -1, -1, -1};
  int32_t m_dataId = -1;
  int32_t m_offsetChangeId = -1;
  int32_t m_endPointId = -1;
};
