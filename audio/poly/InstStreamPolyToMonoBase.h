#pragma once
// The end of a poly section inside the mono section: an end point of the section on its poly
// side, a stream source of the mono section on its mono side. Its code calls the section's code
// once per voice process and folds the voices' values into its mono output.
#include <cstdint>

#include "audio/stream/PolyStreamEndPoint.h"
#include "engine/component/Inst.h"

class CAsmMem;

namespace PolyToMonoPins {
namespace In { enum : int { kPoly, kSecond }; }
namespace Out { enum : int { kMono, kSummary }; }
}  // namespace PolyToMonoPins

class CInstStreamPolyToMonoBase : public CInst, public IPolyStreamEndPoint {
 public:
  CInstStreamPolyToMonoBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamPolyToMonoBase() override;

  // IPolyStreamEndPoint
  bool IsSelfCompiling() override { return false; }
  void AttachSection(CInstVoicesToPoly* head) override;
  void DetachSection(CInstVoicesToPoly* head) override;
  bool StreamIsActive() override;
  void AllocateOffsets(int32_t passId, int32_t* offset) override;
  void InitSound(int32_t passId, CPolyStreamEndPoints* record) override;
  void Compile(int32_t passId, int stage, uint8_t* code, int32_t* size) override;
  void ReLink(int32_t passId) override;
  void Refresh(int32_t passId) override;

  // CInst
  void RefreshLinks() override;
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  void L2R_OffsetChange(TriggerId id, CInst* inst, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;

  // Members bind their extra inputs here.
  virtual void BindMemberInputs(TriggerId id) { (void)id; }

  CAsmMem* GetCode() const { return m_pCode; }
  CInstVoicesToPoly* GetSection() const { return m_section; }

 protected:
  // The block cached under key (assembled and cached first when missing), cloned.
  void BuildCode(const CString& key, const CString& text);
  void Bind(const CString& symbol, const void* address);
  void BindVarOffset(const CString& name, int32_t offset);
  // For a type id without a symbol row: in0 Poly (plus the second input type when not 0), the
  // mono output and the String output.
  void EnsureConnectors(int secondInputType, int monoType);

 private:
  void RefreshTableBinding();

  struct {
    void* addresses[1024] = {};
    int32_t count = 0;
  } m_ownTable;
  const void* m_table = &m_ownTable;
  const void* m_codeCell = nullptr;
  CInstVoicesToPoly* m_section = nullptr;
  CAsmMem* m_pCode = nullptr;
  int32_t m_outputOffset = 0;
  int32_t m_compileId = -1;
  int32_t m_offsetId = -1;
  int32_t m_dataId = -1;
  int32_t m_offsetChangeId = -1;
};

// The folds of the family: sum, maximum, minimum, sum every few frames, one selected process.
class CInstStreamPolyToMono : public CInstStreamPolyToMonoBase {
 public:
  CInstStreamPolyToMono(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamPolyToMonoMax : public CInstStreamPolyToMonoBase {
 public:
  CInstStreamPolyToMonoMax(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamPolyToMonoMin : public CInstStreamPolyToMonoBase {
 public:
  CInstStreamPolyToMonoMin(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamPolyToMonoHop : public CInstStreamPolyToMonoBase {
 public:
  CInstStreamPolyToMonoHop(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  // The hop mask for a hop input: the hop (mask + 1) is the smallest power of two not below it,
  // 2 for 1, 1 for none or less, at most 4096.
  static int32_t HopMask(int32_t hop);
  int32_t GetHopMask() const { return m_hopMask; }

 private:
  int32_t m_hopMask = 0;
};

class CInstStreamPolyToMonoSelective : public CInstStreamPolyToMonoBase {
 public:
  CInstStreamPolyToMonoSelective(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  void BindMemberInputs(TriggerId id) override;
  void RefreshLinks() override;
};

// The text of a member, by its cache key; empty for an unknown key.
CString PolyToMonoCodeText(const CString& key);
