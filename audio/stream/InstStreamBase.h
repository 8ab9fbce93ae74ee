#pragma once
// The base of the audio-rate components whose behaviour is a piece of assembler text. Each
// instance keeps its own copy of its class's compiled block (assembled once per class and cached
// under the class name) and answers the compile passes that an output stage drives back along
// the links: data offsets, stage code, initial data. Connectors appear in the text as "in0",
// "in1" ... and "out0" ...; every other variable is the component's state.
#include <cstdint>
#include <vector>

#include "engine/component/Inst.h"

class CAsmMem;

class CInstStreamBase : public CInst {
 public:
  CInstStreamBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamBase() override;

  // Bytes of one value of a stream type: 32 for double streams, 16 for other streams, else 0.
  static int GetStreamValueSize(int dataType);
  // Classification of code variables by the start of their names.
  virtual bool IsOutputVarName(const CString& name);
  virtual bool IsInputVarName(const CString& name);

  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  bool HasError() override { return m_codeError != 0; }

  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  void L2R_OffsetChange(TriggerId id, CInst* inst, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;

  CAsmMem* GetCode() const { return m_pCode; }
  const std::vector<int32_t>& GetOutputOffsets() const { return m_outputOffsets; }

 protected:
  // Takes a clone of the block cached under the class name; false when none (or no engine).
  bool UseCachedCode(const CString& className);
  // Takes a clone of the cached block, assembling and caching the text first when missing.
  void SetCode(const CString& className, const CString& text);
  // Binds a "__const" symbol of the text to the address of a field of this instance.
  bool BindField(const CString& symbol, const void* field);
  // Takes a block of the instance's own (or none): the old block leaves its sound processes and
  // is deleted. Callers that may run beside audio hold the audio lock.
  void ReplaceCode(CAsmMem* block);

  void AdaptInputType(int index, int newType, TriggerId id, int declaredType);
  void AdaptOutputType(int index, int newType, int declaredType);
  void SetCodeError();
  void ClearCodeError();

 private:
  static int AdaptedType(int declaredType, int newType);
  void BindVar(const CString& name, int32_t offset);
  bool IsStateVarName(const CString& name) { return !IsInputVarName(name) && !IsOutputVarName(name); }

  CAsmMem* m_pCode = nullptr;
  int32_t m_streamActiveId = -1;
  uint8_t m_streamActive = 0;
  int32_t m_offsetId = -1;
  int32_t m_dataId = -1;
  int32_t m_soundId = -1;
  int32_t m_compileIds[4] = {-1, -1, -1, -1};
  std::vector<int32_t> m_outputOffsets;
  int32_t m_typeId = -1;
  int32_t m_relinkId = -1;
  int32_t m_offsetChangeId = -1;
  uint8_t m_codeError = 0;
  int32_t m_endPointId = -1;
};
