#pragma once
// CInstSelector: routes one of several inputs to its output. Input 0 (an Int) chooses; the value
// inputs grow by one free input whenever the last one gets a link and shrink again when trailing
// ones are left unlinked (their connectors wait on a spare list for undo). All value inputs and the
// output share the type of the first thing linked. Requests at the output and notices at the
// selected input pass through; notices at the other inputs are dropped.
#include <vector>

#include "engine/component/Inst.h"
#include "values/routing/RouterPins.h"

class CInstSelector : public CInst {
 public:
  CInstSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstSelector() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  // Grows the inputs so that the index exists below the free input; null beyond the pin grid.
  CConnectorIn* GetInputAt(int16_t i) override;
  Gdiplus::RectF GetRect(float scale) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  // A line in the output's type colour from the selected input's pin to the output pin.
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  void L2R_TriggerId(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  float R2L_BusGetFloat(const CString& name, TriggerId id, int i) override;
  int32_t R2L_BusGetInt(const CString& name, TriggerId id, int i) override;
  CString R2L_BusGetString(const CString& name, TriggerId id, int i) override;
  IntArray* R2L_BusGetIntArray(const CString& name, TriggerId id, int i) override;
  FloatArray* R2L_BusGetFloatArray(const CString& name, TriggerId id, int i) override;
  StringArray* R2L_BusGetStringArray(const CString& name, TriggerId id, int i) override;

  PointArray* R2L_GetPointArray(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;
  BitmapArray* R2L_GetBitmapArray(TriggerId id, int i) override;
  MemArray* R2L_GetMemArray(TriggerId id, int i) override;
  CInstModuleGui* R2L_GetView(TriggerId id, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  AreaValue* R2L_BusGetArea(const CString& name, TriggerId id, int i) override;
  Gdiplus::Pen* R2L_BusGetPen(const CString& name, TriggerId id, float scale, int i) override;
  void R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int i) override;
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int i) override;
  ARGBValue* R2L_BusGetColor(const CString& name, TriggerId id, int i) override;
  Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, TriggerId id, int i) override;
  // The View chain's redraw requests and mouse capture reach the selected input's sources.
  void R2L_RedrawView(TriggerId id, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  int32_t R2L_ReleaseMouse(TriggerId id, int i) override;

  // Notices pass on through the output only from the selected input.
  void L2R_BusTriggerId(TriggerId id, const CString& name, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name, int i) override;
  void L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices,
                    int i) override;
  void L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;

  // Stream passes: for a stream common type the selector routes offsets, compilation and
  // initialisation so that compiled code reads the selected input; each pass once per id.
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int i) override;
  void R2L_BusGetNames(TriggerId id, BusNameList* names, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  int32_t R2L_GetOffset2(const CString& name, TriggerId id, int i) override;
  void R2L_PresetFloatAutomation(int32_t index, float value, int i) override;
  void R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;
  void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  void L2R_OffsetChange(TriggerId id, CInst* inst, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;

  int GetSelectedIndex() const { return m_selected; }
  int GetCommonType() const { return m_commonType; }
  size_t GetSpareCount() const { return m_pins.SpareCount(); }

 private:
  // Re-reads input 0 with the id and clamps it to the value inputs in use; true when it changed.
  bool UpdateSelection(TriggerId id);
  // The selected value input after re-reading the selection with the id.
  CConnectorIn* Selected(TriggerId id);
  // The output when a notice arriving at input i with the id is to pass on; else null.
  CConnectorOut* PassingOutput(TriggerId id, int i);
  void GrowInputs();
  void TrimInputs();
  void ApplyCommonType();
  void ReleaseTypeWhenEmpty();
  CRouterPins::List<CConnectorIn> ValueInputs();

  bool IsStream() const;
  // Tells the output's targets that the selected input changed (stream common type only).
  void SendOffsetChange(TriggerId id);

  int32_t m_selected = 0;
  int32_t m_commonType;
  CRouterPins m_pins;  // the value inputs' spares
  bool m_streamActive = false;
  TriggerId m_streamActiveId = -1;
  TriggerId m_allocateId = -1;
  TriggerId m_initSoundId = -1;
  TriggerId m_initDataId = -1;
  TriggerId m_compileIds[4] = {-1, -1, -1, -1};
  int32_t m_polyPassId = -1;  // poly end points and the third allocation pass
  TriggerId m_relinkId = -1;
  TriggerId m_offsetChangeId = -1;
  TriggerId m_inOutTypeId = -1;
};
