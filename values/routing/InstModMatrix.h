#pragma once
// CInstModMatrix: mixes audio-rate streams. Source inputs, destination outputs and a routing text
// on input 0 ("source, destination, source, destination ...") that says which source feeds which
// destination; each destination carries the unscaled sum of its routed sources. The component
// writes the mixing code itself as SSE machine code: one load or add per route and one store per
// destination. Float and boolean streams only (16-byte slots, single-precision adds). The last
// input and the last output are spares; linking one adds the next.
#include <algorithm>
#include <vector>

#include "engine/component/Inst.h"
#include "values/routing/RouterPins.h"

namespace ModMatrixPins {
namespace In { enum : int { kRouting, kFirstSource }; }
namespace Out { enum : int { kFirstDestination }; }
}  // namespace ModMatrixPins

class CInstModMatrix : public CInst {
 public:
  CInstModMatrix(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstModMatrix() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  CConnectorIn* GetInputAt(int16_t i) override;
  CConnectorOut* GetOutputAt(int16_t i) override;
  // Float and boolean streams: the editor refuses other types (double streams among them).
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  ConnectorTypeList GetAllowedOutputTypes(int i) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;

  int SourceCount() const { return std::max(GetInputCount() - 2, 0); }
  int DestinationCount() const { return std::max(GetOutputCount() - 1, 0); }
  const std::vector<std::vector<int>>& RoutesByDestination() const { return m_byDestination; }
  const CString& GetRoutingText() const { return m_text; }
  int GetMatrixType() const { return m_matrixType; }
  int GetPinType() const { return m_pinType; }

 private:
  void ResetMatrixRoutes();
  void ParseMatrixRoutes(const CString& text);
  bool ReadMatrixRoutes(TriggerId id);
  void SyncMatrixPins(bool forced);
  void TrimMatrixPins();
  void ApplyMatrixTypes();
  void SetMatrixType(TriggerId id, int type);
  void ReleaseTypesWhenEmpty();
  CRouterPins::List<CConnectorIn> MatrixInputs();
  CRouterPins::List<CConnectorOut> MatrixOutputs();
  bool IsStream() const;

  TriggerId m_streamActiveId = -1;
  bool m_streamActive = false;
  bool m_routesDirty = true;
  CString m_text;
  std::vector<std::vector<int>> m_bySource;
  std::vector<std::vector<int>> m_byDestination;
  std::vector<int32_t> m_outputOffsets;
  bool m_offsetsAllocated = false;
  TriggerId m_relinkId = -1;
  int m_matrixType;
  int m_pinType;
  TriggerId m_allocateId = -1;
  TriggerId m_initDataId = -1;
  TriggerId m_compileIds[4] = {-1, -1, -1, -1};
  int32_t m_polyPassId = -1;
  int m_storedType;
  TriggerId m_inOutTypeId = -1;
  CRouterPins m_spareInputs;
  CRouterPins m_spareOutputs;
};
