/*
 * Gives a component the receiving side of its links. Values are pulled: the owner calls a getter
 * or an R2L_ method with a trigger id and the answer is gathered through the links, while Trigger
 * and the L2R_ methods run the opposite way. The link list and the owner come from CConnectorBase;
 * this class adds remembered pass ids and two stores held by pointer. The stream passes build on
 * each other, since R2L_AllocateOffsets assigns the data offsets that the later initialisation
 * writes to.
 */
#pragma once
// An input connector: pulls and merges the values of its links, passes its component's R2L_
// requests to the sources of its links and the L2R_ notices arriving from them to its component.
#include "engine/links/ConnectorBase.h"

// Forward declarations are enough because both stores are used here by pointer only. Code that
// looks inside them has to include ConnectorMergeCache.h.
class CConnectorMergeCache;
class CConnectorBusMap;
class IStreamCodeBlock;

class CConnectorIn : public CConnectorBase {
 public:
  CConnectorIn(CInst* owner, int index, int16_t pinX, int16_t pinY);
  // The stores are raw pointers to types that are incomplete in this header, so code that deletes
  // them must sit where ConnectorMergeCache.h is included.
  ~CConnectorIn() override;

  bool IsInput() const override { return true; }
  void RemoveLink(CLink* link) override;
  bool IsProcessActive(CMonoSoundProcess* process) override;
  // Counts the trigger and tells the owner (L2R_TriggerId with this input's index).
  void Trigger(TriggerId id) override;

  // Values merged over the links: float and int sums, boolean OR (stops at the first true),
  // string concatenation, element-wise arrays in the merge cache.
  int32_t GetInt(TriggerId id) override;
  float GetFloat(TriggerId id) override;
  bool GetBoolean(TriggerId id) override;
  CString GetString(TriggerId id) override;
  // The result can be the merge cache's own array, which the next merge of the same kind
  // overwrites. Copy it to keep it longer.
  IntArray* GetIntArray(TriggerId id) override;
  FloatArray* GetFloatArray(TriggerId id) override;
  StringArray* GetStringArray(TriggerId id) override;
  ARGBValue* GetColor(TriggerId id) override;
  Gdiplus::Bitmap* GetBitmap(TriggerId id) override;
  int32_t GetOffset(TriggerId id) override;

  // Link list
  int AddLink(CLink* link, bool renumber, bool sort);
  void InsertLinkAtPosition(CLink* link);
  void SortLinks();
  void DetachLinks();
  void ReattachLinks();
  void OnLinksChanged();
  // The first link's source data type; 0 without links.
  int GetSourceDataType() const;
  // True when a stream pass at this input mixes its links into its own slot.
  bool IsMixing() const;
  // Null until the cache is first needed, so check the result before reading a slot from it.
  CConnectorMergeCache* GetMergeCache() const { return m_pMergeCache; }
  CConnectorBusMap* GetBusMap() const { return m_pBusMap; }

  // --- R2L_ requests of the owner, passed to the sources -----------------------------------
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset);
  // nextOffset is a running counter: an output that holds a single value takes 16 bytes, so 64 on
  // entry comes back as 80. The name selects one element of a bus.
  void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset);
  // The stage must be 0 to 3: CConnectorOut ignores other values and m_lastCompileIds has four
  // entries.
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize);
  void R2L_InitSound(TriggerId id, CSoundContext* context);
  // Has to follow R2L_AllocateOffsets, because a value output writes its first value at the offset
  // assigned there.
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
  // CConnectorOut answers these two by also calling the L2R_ counterparts on its links, so a
  // request sent from here can come back to this input with the same passId and set.
  void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set);

  // --- L2R_ notices from the links, passed to the owner with this input's index ------------
  void L2R_TriggerId(TriggerId id);
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point);
  void L2R_BusTriggerId(TriggerId id, const CString& name);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message);
  void L2R_MidiAllNotesOff(TriggerId id);
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items);
  void L2R_GetPresetInsts(InstList* list);
  // Setting event->handled ends the walk in CConnectorOut, and the links it has not reached yet do
  // not get the event.
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event);
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, const Gdiplus::RectF* clip);
  // The asking output treats CT_Template and CT_None as no answer and goes on to its next link.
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
  // An output with several links restores the event's value before each one, so a change made on
  // this path does not reach the other links.
  void T_Event(CTimedEventBase* event);

 protected:
  void RenumberLinks() override;
  // These overrides let the list code shared through the base class order links by the position
  // that belongs to this end of the link.
  uint8_t StoredPosition(const CLink* link) const override;
  void SetStoredPosition(CLink* link, int position) override;

 private:
  // Creates the cache when it does not exist yet, unlike GetMergeCache, which just returns the
  // pointer.
  CConnectorMergeCache* MergeCache();
  void AppendCode(IStreamCodeBlock* block, int stage, uint8_t* code, int32_t* codeSize);

  CConnectorBusMap* m_pBusMap = nullptr;
  CConnectorMergeCache* m_pMergeCache = nullptr;
  // Id of the last allocation pass, -1 before the first. It lets a request repeated within one
  // pass be recognised.
  int32_t m_lastAllocationId = -1;
  // One id per compile stage. With a single field, stage 1 of a pass would look finished as soon
  // as stage 0 had run with the same id.
  int32_t m_lastCompileIds[4] = {-1, -1, -1, -1};
  // Belongs together with m_cachedOffset: the cached offset holds for this request id alone, so
  // change both or neither.
  int32_t m_offsetRequestId = -1;
  int32_t m_cachedOffset = 0;
};
