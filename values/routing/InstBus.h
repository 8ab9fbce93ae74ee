#pragma once
// Bus create and bus extract: a Bus connector carries named values over one link without any bus
// object. Both read their element names from input 0 (a comma list or one name per line). A pull
// on an extract output travels back along the Bus links as a bus request that carries the name,
// and the create at the far end answers it from its input of that name; a trigger on a create
// input travels forward as a bus notice with the name, and every extract fires its outputs of
// that name. Streams travel by name the same way through the compile passes; the extract copies
// each stream element into data memory of its own.
//
// Dynamic pins (the create's inputs from 1, the extract's outputs) follow the names; pins that the
// names no longer need wait on a spare list unless they still have links, and come back as the
// same connectors. Their count is stored in one byte, so there are at most 255.
#include <vector>

#include "engine/component/Inst.h"
#include "values/routing/RouterPins.h"

namespace BusCreatePins {
namespace In { enum : int { kNames, kFirstElement }; }
namespace Out { enum : int { kBus }; }
}  // namespace BusCreatePins

namespace BusExtractPins {
namespace In { enum : int { kNames, kBus }; }
namespace Out { enum : int { kFirstElement }; }
}  // namespace BusExtractPins

// What the two share: the names, the body width, the spare pins and the drawing of pin names.
class CInstBusBase : public CInst {
 public:
  static constexpr int kMaxDynamicPins = 255;

  CInstBusBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  bool IsResizable() override { return true; }
  void SetSize(Gdiplus::SizeF size) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  const std::vector<CString>& GetNames();
  float GetOutputPinX() const { return m_outputPinX; }
  size_t GetSpareCount() const { return m_pins.SpareCount(); }

 protected:
  // The dynamic pins in their list order, and how the two sides differ on them.
  virtual int DynamicCount() const = 0;
  virtual int FirstDynamicIndex() const = 0;
  // The list that holds the dynamic pins (the create's inputs, the extract's outputs).
  virtual CRouterPins::Side& DynamicSide() = 0;
  // The type a pin coming back from the spare list takes from its links (Template without one).
  virtual int LinkedType(CConnectorBase* pin) = 0;
  virtual void ApplyBusNames() = 0;
  virtual int MinRows() const = 0;
  virtual void OnNamesRead() {}

  void ReadNames();
  void EnsureNames();
  void SyncBusPins();
  void TrimBusPins();
  void NamesChanged();
  void LoadPins(CArchive& ar, int version, int count);
  // Clears and recompiles the engine's audio under the audio lock, unless compilation is held off.
  void ClearEngineAudio();
  static int OrTemplate(int type);
  int FindName(const CString& name);

  std::vector<CString> m_names;
  float m_outputPinX;
  bool m_namesRead = false;
  CRouterPins m_pins;  // the dynamic pins' spares
};

class CInstBusCreate : public CInstBusBase {
 public:
  CInstBusCreate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBusCreate() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  CConnectorIn* GetInput(int i) override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  float R2L_BusGetFloat(const CString& name, TriggerId id, int i) override;
  int32_t R2L_BusGetInt(const CString& name, TriggerId id, int i) override;
  CString R2L_BusGetString(const CString& name, TriggerId id, int i) override;
  AreaValue* R2L_BusGetArea(const CString& name, TriggerId id, int i) override;
  ARGBValue* R2L_BusGetColor(const CString& name, TriggerId id, int i) override;
  Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, TriggerId id, int i) override;
  Gdiplus::Pen* R2L_BusGetPen(const CString& name, TriggerId id, float scale, int i) override;
  IntArray* R2L_BusGetIntArray(const CString& name, TriggerId id, int i) override;
  FloatArray* R2L_BusGetFloatArray(const CString& name, TriggerId id, int i) override;
  StringArray* R2L_BusGetStringArray(const CString& name, TriggerId id, int i) override;
  void R2L_BusGetNames(TriggerId id, BusNameList* names, int i) override;
  void R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int i) override;

  void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  int32_t R2L_GetOffset2(const CString& name, TriggerId id, int i) override;
  void R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int i) override;
  void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  void L2R_OffsetChange(TriggerId id, CInst* inst, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;

 protected:
  int DynamicCount() const override;
  int FirstDynamicIndex() const override { return BusCreatePins::In::kFirstElement; }
  CRouterPins::Side& DynamicSide() override { return m_side; }
  int LinkedType(CConnectorBase* pin) override;
  void ApplyBusNames() override;
  int MinRows() const override { return 2; }

 private:
  // The visible element input of the first listed name equal to name, or null.
  CConnectorIn* ElementInput(const CString& name);
  // Every visible element input whose name matches (all of them for an empty name when allForEmpty).
  std::vector<CConnectorIn*> MatchingInputs(const CString& name, bool allForEmpty);
  CConnectorOut* BusOutput();
  void PlaceOutputs();

  CRouterPins::List<CConnectorIn> m_side{Inputs(), this, 0};
  TriggerId m_relinkId = -1;
  // The sound-initialisation pass in which the elements asked for by name were marked: they keep
  // the first flag of the record when the pass for every element follows.
  TriggerId m_initSoundId = -1;
  std::vector<uint8_t> m_initSoundMarks;
};

class CInstBusExtract : public CInstBusBase {
 public:
  CInstBusExtract(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBusExtract() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void UpdateOutputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_BusTriggerId(TriggerId id, const CString& name, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  int L2R_BusGetInputType(const CString& name, TriggerId id, int i) override;

  float R2L_GetFloat(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_BusReLink(const CString& name, TriggerId id, int i) override;
  void L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;

  int32_t GetBaseOffset() const { return m_baseOffset; }

 protected:
  int DynamicCount() const override { return GetOutputCount(); }
  int FirstDynamicIndex() const override { return BusExtractPins::Out::kFirstElement; }
  CRouterPins::Side& DynamicSide() override { return m_side; }
  int LinkedType(CConnectorBase* pin) override;
  void ApplyBusNames() override;
  int MinRows() const override { return 3; }
  void OnNamesRead() override;

 private:
  CConnectorIn* BusInput();
  // The name of output i when it is below the number of names; else null.
  const CString* ElementName(int i);
  // Tells the producers the stream type an element's consumers need.
  void SendElementType(const CString& name, int type);

  CRouterPins::List<CConnectorOut> m_side{Outputs(), this, 0, &m_outputPinX};
  TriggerId m_streamActiveId = -1;
  bool m_streamActive = false;
  std::vector<TriggerId> m_lastTriggerIds;
  TriggerId m_allocateId = -1;
  TriggerId m_inOutTypeId = -1;
  int32_t m_baseOffset = 0;
};
