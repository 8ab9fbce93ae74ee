#pragma once
// CInstMultiplexer: connects its value input to one of several outputs chosen by a 0-based index.
// Whatever is linked to the chosen output sees the value input as if linked to it directly: pulls
// of every kind, bus requests, stream passes and the notices toward the targets pass through;
// the other outputs answer defaults and, as streams, read a zero variable of the component's own.
// The last output is a spare: linking it adds the next one; unlinked outputs at the end go to a
// spare pool and come back as the same connectors. One data type for the value side, taken from
// the first link.
#include <vector>

#include "asm/code/AsmVar.h"
#include "engine/component/Inst.h"
#include "values/routing/RouterPins.h"

namespace MultiplexerPins {
namespace In { enum : int { kIndex, kValue }; }
namespace Out { enum : int { kFirst }; }
}  // namespace MultiplexerPins

class CInstMultiplexer : public CInst {
 public:
  CInstMultiplexer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMultiplexer() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  // Grows the outputs so that the index exists before the spare; null beyond the pin grid.
  CConnectorOut* GetOutputAt(int16_t i) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  // A line in output 0's type colour from the value input's pin to the selected output's pin.
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;

  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  PointArray* R2L_GetPointArray(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  BitmapArray* R2L_GetBitmapArray(TriggerId id, int i) override;
  MemArray* R2L_GetMemArray(TriggerId id, int i) override;
  CInstModuleGui* R2L_GetView(TriggerId id, int i) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;
  void R2L_PresetFloatAutomation(int32_t index, float value, int i) override;
  void R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int i) override;
  float R2L_BusGetFloat(const CString& name, TriggerId id, int i) override;
  int32_t R2L_BusGetInt(const CString& name, TriggerId id, int i) override;
  CString R2L_BusGetString(const CString& name, TriggerId id, int i) override;
  AreaValue* R2L_BusGetArea(const CString& name, TriggerId id, int i) override;
  ARGBValue* R2L_BusGetColor(const CString& name, TriggerId id, int i) override;
  Gdiplus::Pen* R2L_BusGetPen(const CString& name, TriggerId id, float scale, int i) override;
  IntArray* R2L_BusGetIntArray(const CString& name, TriggerId id, int i) override;
  FloatArray* R2L_BusGetFloatArray(const CString& name, TriggerId id, int i) override;
  StringArray* R2L_BusGetStringArray(const CString& name, TriggerId id, int i) override;
  void R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int i) override;
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int i) override;
  Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, TriggerId id, int i) override;
  // The View chain's redraw requests and mouse capture of the selected output reach the value
  // input; a release reaches it from whichever output asks.
  void R2L_RedrawView(TriggerId id, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  int32_t R2L_ReleaseMouse(TriggerId id, int i) override;

  // Passed to the value input whatever output asks.
  void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  int32_t R2L_GetOffset2(const CString& name, TriggerId id, int i) override;
  void R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int i) override;
  void R2L_BusGetNames(TriggerId id, BusNameList* names, int i) override;

  // Notices toward the targets go out of the selected output only.
  void L2R_BusTriggerId(TriggerId id, const CString& name, int i) override;
  void L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) override;
  void L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int i) override;
  void L2R_ViewAreaChanged(TriggerId id, int i) override;
  void L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices,
                    int i) override;
  void L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;

  // Stream passes: no code of its own; outputs hand out the source's offset or the zero variable's.
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;

  int GetSelected() const { return m_selected; }
  int GetComponentType() const { return m_type; }
  size_t GetSpareCount() const { return m_pins.SpareCount(); }
  int32_t GetZeroAddress() const { return m_zero.GetAddress(); }

 private:
  // Re-reads the index with the id and clamps it; true when the selection changed.
  bool UpdateMuxSelection(TriggerId id);
  // The value input when output i is the selected one (after updating the selection with id).
  CConnectorIn* SourceFor(int i, TriggerId id);
  // The selected output after updating the selection with id.
  CConnectorOut* SelectedOutput(TriggerId id);
  CConnectorIn* ValueInput();
  void ExtendMuxOutputs(bool forced);
  void TrimMuxOutputs();
  void ApplyMuxType();
  void ReleaseTypeWhenEmpty();
  CRouterPins::List<CConnectorOut> MuxOutputs();
  bool IsStream() const;

  int32_t m_selected = 0;
  int32_t m_type;
  CRouterPins m_pins;  // the outputs' spares
  CVarDouble m_zero;
  bool m_streamActive = false;
  TriggerId m_streamActiveId = -1;
  TriggerId m_allocateId = -1;
  TriggerId m_initDataId = -1;
  TriggerId m_compileIds[4] = {-1, -1, -1, -1};
  int32_t m_polyPassId = -1;
  TriggerId m_relinkId = -1;
  TriggerId m_inOutTypeId = -1;
};
