#pragma once
// A link: one wire from an output connector (its source) to an input connector (its target) of
// two children of the same module, whose contents own it. Pushes (triggers, L2R_ notices, timed
// events) go on to the target, pulls (values, R2L_ requests) back to the source. On the way the
// link counts re-entrant calls and cuts feedback loops at the trigger limit, marking the module
// chain with an error. It keeps the editor's bend points and stores itself in the archive.
#include <cstdint>

#include "engine/core/ProtocolTypes.h"

class CLinkPoints;
class IModuleServices;

class CLink {
 public:
  enum Flags : uint8_t {
    DetachedAtTarget = 0x01,
    DetachedAtSource = 0x02,
    TriggerLimitReached = 0x04,
    CarriesMouseCapture = 0x08,
    ValueLimitReached = 0x10,
    Straight = 0x20,
  };

  // A null parent shows "CLink::CLink>pParentInstCustom==NULL" and the link is still built.
  explicit CLink(CInstCustom* parent);
  CLink(const CLink&) = delete;
  CLink& operator=(const CLink&) = delete;
  ~CLink();

  // Wiring: leave the old connector's list, join the new one (renumbering).
  void SetSource(CConnectorOut* source);
  void SetTarget(CConnectorIn* target);
  CConnectorOut* GetSource() const { return m_pSource; }
  CConnectorIn* GetTarget() const { return m_pTarget; }
  CInstCustom* GetParent() const { return m_pParent; }
  uint8_t GetSourcePosition() const { return m_sourcePosition; }
  uint8_t GetTargetPosition() const { return m_targetPosition; }
  void SetSourcePosition(int position) { m_sourcePosition = static_cast<uint8_t>(position); }
  void SetTargetPosition(int position) { m_targetPosition = static_cast<uint8_t>(position); }
  uint8_t GetFlags() const { return m_flags; }
  bool HasFlag(uint8_t flag) const { return (m_flags & flag) != 0; }
  void SetStraight(bool straight);
  int16_t GetTriggerDepth() const { return m_triggerDepth; }
  int16_t GetValueDepth() const { return m_valueDepth; }

  // Archive record. Load throws CTextException with the error text of a broken record.
  void Load(CArchive& ar, int version);
  void Save(CArchive& ar);

  // Leaves both ends (unless detached there) and the module, then frees the link.
  void Destroy();
  // Called by a connector being deleted: the link leaves the far end (unless detached there) and
  // the module's link list (unless detached), and is freed.
  void DestroyFromEnd(const CConnectorBase* deletedEnd);
  // Leaves source, target and module; with notify the ends are told and a limit mark is cleared.
  void Disconnect(bool notify);
  void DetachAtTarget();
  void DetachAtSource();
  void ReattachAtTarget();
  void ReattachAtSource();
  void Reattach();

  int GetTargetIndex() const;
  int GetSourcePinIndex() const;
  int GetSourceDataType() const;
  ARGBValue GetWireColour(float level) const;
  ARGBValue GetWireContrastColour() const;
  // Sets or clears the value-side (0x10) or trigger-side (0x04) limit flag; marks the module chain.
  void SetLimitFlag(bool reached, bool valueSide);

  CLinkPoints* GetPoints() const { return m_pPoints; }
  // The bend-point list, created when missing.
  CLinkPoints* EnsurePoints();
  void DeletePoints();

  // --- Protocol forwarding ------------------------------------------------------------------
  void Trigger(TriggerId id);
  int32_t GetInt(TriggerId id);
  float GetFloat(TriggerId id);
  bool GetBoolean(TriggerId id);
  CString GetString(TriggerId id);
  IntArray* GetIntArray(TriggerId id);
  FloatArray* GetFloatArray(TriggerId id);
  StringArray* GetStringArray(TriggerId id);
  ARGBValue* GetColor(TriggerId id);
  Gdiplus::Bitmap* GetBitmap(TriggerId id);
  int32_t GetOffset(TriggerId id);
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset);
  void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset);
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize);
  void R2L_InitSound(TriggerId id, CSoundContext* context);
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process);
  void R2L_CaptureMouse(TriggerId id);
  void R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize);
  void R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process);
  void R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context);
  int32_t R2L_GetOffset2(const CString& name, TriggerId id);
  int32_t R2L_ReleaseMouse(TriggerId id);
  AreaValue* R2L_GetArea(TriggerId id);
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id);
  PointArray* R2L_GetPointArray(TriggerId id);
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale);
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale);
  cv::Mat* R2L_GetMat(TriggerId id);
  CMemBlock* R2L_GetMem(TriggerId id);
  BitmapArray* R2L_GetBitmapArray(TriggerId id);
  MemArray* R2L_GetMemArray(TriggerId id);
  float R2L_BusGetFloat(const CString& name, TriggerId id);
  int32_t R2L_BusGetInt(const CString& name, TriggerId id);
  CString R2L_BusGetString(const CString& name, TriggerId id);
  AreaValue* R2L_BusGetArea(const CString& name, TriggerId id);
  ARGBValue* R2L_BusGetColor(const CString& name, TriggerId id);
  Gdiplus::Pen* R2L_BusGetPen(const CString& name, TriggerId id, float scale);
  IntArray* R2L_BusGetIntArray(const CString& name, TriggerId id);
  FloatArray* R2L_BusGetFloatArray(const CString& name, TriggerId id);
  StringArray* R2L_BusGetStringArray(const CString& name, TriggerId id);
  CInstCustom* R2L_GetInstCustom(TriggerId id);
  void R2L_RedrawView(TriggerId id);
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area);
  void R2L_PresetFloatAutomation(int32_t index, float value);
  void R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag);
  void R2L_SetInOutType(TriggerId id, int type);
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale);
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id);
  void R2L_BusSetInOutType(const CString& name, TriggerId id, int type);
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id);
  Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, TriggerId id);
  void R2L_BusGetNames(TriggerId id, BusNameList* names);
  CInstModuleGui* R2L_GetView(TriggerId id);
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set);
  void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set);
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point);
  void L2R_BusTriggerId(TriggerId id, const CString& name);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message);
  void L2R_MidiAllNotesOff(TriggerId id);
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items);
  void L2R_GetPresetInsts(InstList* list);
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event);
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, const Gdiplus::RectF* clip);
  int L2R_GetTemplateType(TriggerId id);
  void L2R_SetVstParameter(int32_t a, float b, int32_t c);
  void L2R_SetNProgs(int32_t count, int32_t reset);
  void L2R_SetCurrentProg(int32_t program, int32_t flag);
  void L2R_ClearCurrentProg(int32_t a);
  void L2R_SaveCurrentProg();
  void L2R_SetLock(int32_t lock);
  CParserRule* L2R_GetRule(TriggerId id);
  void L2R_ReLink(TriggerId id);
  void L2R_OffsetChange(TriggerId id, CInst* inst);
  void L2R_ReLink2(TriggerId id);
  void L2R_BusReLink(const CString& name, TriggerId id);
  void L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name);
  void L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list);
  void L2R_ViewAreaChanged(TriggerId id);
  void L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices);
  void L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone);
  void L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone);
  void L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone);
  int L2R_BusGetInputType(const CString& name, TriggerId id);
  bool L2R_StreamIsActive(TriggerId id);
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set);
  void L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set);
  void T_Event(CTimedEventBase* event);

 private:
  IModuleServices* Module() const;
  void ApplyLimitFlag(uint8_t flag, bool reached);
  template <typename T, typename F>
  T CountedValue(F call, T dropped);
  template <typename T, typename F>
  T* CountedArray(F call);

  int16_t m_valueDepth = 0;
  uint8_t m_flags = 0;
  CLinkPoints* m_pPoints = nullptr;
  CInstCustom* m_pParent;
  CConnectorOut* m_pSource = nullptr;
  uint8_t m_sourcePosition = 0;
  CConnectorIn* m_pTarget = nullptr;
  uint8_t m_targetPosition = 0;
  int16_t m_triggerDepth = 0;
  int32_t m_lastPassId = -1;
};

// The re-entry bounds every link applies: the limit L and the extra forwards M. Set by the
// run-time context (20 and 1, or 1000 and 10 in the extended mode); process-wide.
struct TriggerLimits {
  int32_t limit = 20;
  int32_t extra = 1;
};
TriggerLimits GetTriggerLimits();
void SetTriggerLimits(int32_t limit, int32_t extra);
