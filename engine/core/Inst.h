#pragma once
// CInst: the base of every component of a schematic, primitives and modules alike. It knows its
// parent module, position, label and primitive symbol, owns its input and output connectors, and
// declares the virtual operations by which the editor, storage and drawing reach a component and
// by which components exchange values, events and compilation passes along links (the R2L_
// operations travel from a target toward its sources, the L2R_ operations from a source toward
// its targets, T_Event delivers a timed event). Every protocol operation takes the index of the
// connector it arrives through as its last argument unless noted otherwise.
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"

class IEngineServices;

class CInst {
 public:
  // (type id, engine, parent module, x, y): the arguments every factory passes. The engine is not
  // used by the base; the component reaches its engine through its parent.
  CInst(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  CInst(const CInst&) = delete;
  CInst& operator=(const CInst&) = delete;

  // --- Editor, storage, geometry and drawing (slots 0-95) ---------------------------------
  virtual ~CInst();
  virtual CString GetTypeName();
  virtual CString GetTypeHelp();
  virtual void Load(CArchive& ar, int version);
  virtual void Save(CArchive& ar);
  virtual void LoadState(CArchive& ar, int version);
  virtual void SaveState(CArchive& ar);
  virtual void DetachLinks();
  virtual void ReattachLinks();
  virtual void OnRemove();
  virtual void OnInsert();
  virtual void RefreshLinks();
  virtual void RefreshLinksGuarded();
  virtual void MoveBy(Gdiplus::PointF delta);
  virtual void SetSize(Gdiplus::SizeF size);
  virtual bool IsResizable();
  virtual uint16_t GetX();
  virtual uint16_t GetY();
  virtual Gdiplus::RectF GetRect(float scale);
  virtual Gdiplus::RectF GetLabelRect(Gdiplus::PointF point);
  virtual CSynth* GetSynth();
  virtual void SetLabel(const CString& label);
  virtual bool IsInCurrentModule();
  virtual bool IsInSchematic();
  virtual bool IsSuperseded();
  virtual bool IsModule();
  virtual bool CanOpenModule();
  virtual bool IsProperty();
  virtual bool IsWirelessInput();
  virtual bool IsWirelessOutput();
  virtual bool IsComPort();
  virtual bool IsIOComponent();
  virtual bool IsEditBox();
  virtual bool UnusedFlag33();
  virtual bool CanBeProperty();
  virtual bool HasError();
  virtual bool HasVariableConnectors();
  virtual DllFamily GetRequiredDlls();
  virtual void SetModuleOutIndex(int16_t index);
  virtual void SetModuleInIndex(int16_t index);
  virtual void UpdateInputType(int i);
  virtual void UpdateOutputType(int i);
  virtual void SetInputDataType(int i, int type);
  virtual void SetOutputDataType(int i, int type);
  virtual bool IsInputTemplate(int i);
  virtual bool IsOutputTemplate(int i);
  virtual bool IsInputStream(int i);
  virtual bool IsOutputStream(int i);
  virtual bool IsInputStreamBoolean(int i);
  virtual bool IsOutputStreamBoolean(int i);
  virtual bool IsInputStreamDouble(int i);
  virtual bool IsOutputStreamDouble(int i);
  virtual CConnectorIn* GetInput(int i);
  virtual CConnectorIn* GetInputAt(int16_t i);
  virtual CConnectorOut* GetOutputAt(int16_t i);
  virtual bool TriggerOnLinkChange(int i);
  virtual bool CanChangeOutputType(int i);
  virtual bool CanChangeInputType(int i);
  virtual ConnectorTypeList GetAllowedInputTypes(int i);
  virtual ConnectorTypeList GetAllowedOutputTypes(int i);
  virtual void DeleteInput(int i);
  virtual void InsertInput(int i);
  virtual void SwapInputs(int i, int j);
  virtual void DeleteOutput(int i);
  virtual void InsertOutput(int i);
  virtual void SwapOutputs(int i, int j);
  virtual void GetOutlinePath(Gdiplus::GraphicsPath* path, Gdiplus::PointF origin, float scale);
  virtual void PaintBody(Gdiplus::Graphics* g, float scale, const Gdiplus::RectF* clip);
  virtual void PaintConnectors(Gdiplus::Graphics* g, float scale, const Gdiplus::RectF* clip);
  virtual void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip);
  virtual void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale);
  virtual void DrawConnectors(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool shadowPass);
  virtual void DrawLabel(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale);
  virtual void DrawSupersededOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale);
  virtual void DrawErrorOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale);
  virtual void OnMouseEvent(CGuiMouseEvent* event);
  virtual int HitTestGui(Gdiplus::PointF point);
  virtual void UnusedHook77(int a, int b, int c);
  virtual void UnusedHook78(int a, int b, int c, int d);
  virtual void UnusedHook79(int a, int b, int c, int d);
  virtual bool ContainsPanelPoint(float x, float y);
  virtual void SetStateData(CStateData* state);
  virtual CStateData* GetStateData();
  virtual bool IsInputProcessActive(CMonoSoundProcess* process, int i);
  virtual bool IsOutputProcessActive(CMonoSoundProcess* process, int i);
  virtual CPropertyItems* GetPropertyItems();
  virtual void TogglePropertyMode();
  virtual void SetPropertyValue(int32_t requestId, int32_t index);
  virtual void CreatePropertyModule();
  virtual void TriggerPropertyItems();
  virtual void DeletePropertyModule();
  virtual void RefreshEdit();
  virtual void OnRecompileRequest();
  virtual void TreeNotify();
  virtual bool SendsMidiOnGuiThread();
  virtual void SendMidi(CMidiMessage* message, int i);

  // --- Link protocol (slots 96-184) -------------------------------------------------------
  // Stream compilation passes; i is an output index.
  virtual void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i);
  virtual void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int i);
  virtual void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i);
  virtual void R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i);
  virtual void R2L_InitSound(TriggerId id, CSoundContext* context, int i);
  virtual void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i);
  virtual void R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int i);
  virtual void R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int i);
  virtual int32_t R2L_GetOffset(TriggerId id, int i);
  virtual int32_t R2L_GetOffset2(const CString& name, TriggerId id, int i);
  // View chain: mouse capture; each link on the way passes itself along.
  virtual void R2L_CaptureMouse(TriggerId id, CLink* link, int i);
  virtual int32_t R2L_ReleaseMouse(TriggerId id, int i);
  // Values of output i.
  virtual bool R2L_GetBoolean(TriggerId id, int i);
  virtual int32_t R2L_GetInt(TriggerId id, int i);
  virtual float R2L_GetFloat(TriggerId id, int i);
  virtual CString R2L_GetString(TriggerId id, int i);
  virtual AreaValue* R2L_GetArea(TriggerId id, int i);
  virtual Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i);
  virtual PointArray* R2L_GetPointArray(TriggerId id, int i);
  virtual ARGBValue* R2L_GetColor(TriggerId id, int i);
  virtual Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i);
  virtual Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i);
  virtual Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i);
  virtual cv::Mat* R2L_GetMat(TriggerId id, int i);
  virtual CMemBlock* R2L_GetMem(TriggerId id, int i);
  virtual IntArray* R2L_GetIntArray(TriggerId id, int i);
  virtual FloatArray* R2L_GetFloatArray(TriggerId id, int i);
  virtual StringArray* R2L_GetStringArray(TriggerId id, int i);
  virtual BitmapArray* R2L_GetBitmapArray(TriggerId id, int i);
  virtual MemArray* R2L_GetMemArray(TriggerId id, int i);
  // Elements of a Bus output, by element name.
  virtual float R2L_BusGetFloat(const CString& name, TriggerId id, int i);
  virtual int32_t R2L_BusGetInt(const CString& name, TriggerId id, int i);
  virtual CString R2L_BusGetString(const CString& name, TriggerId id, int i);
  virtual AreaValue* R2L_BusGetArea(const CString& name, TriggerId id, int i);
  virtual ARGBValue* R2L_BusGetColor(const CString& name, TriggerId id, int i);
  virtual Gdiplus::Pen* R2L_BusGetPen(const CString& name, TriggerId id, float scale, int i);
  virtual IntArray* R2L_BusGetIntArray(const CString& name, TriggerId id, int i);
  virtual FloatArray* R2L_BusGetFloatArray(const CString& name, TriggerId id, int i);
  virtual StringArray* R2L_BusGetStringArray(const CString& name, TriggerId id, int i);
  // View chain: which drawing component is under the mouse (i is an input index).
  virtual CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i);
  virtual CInstCustom* R2L_GetInstCustom(TriggerId id, int i);
  virtual void R2L_RedrawView(TriggerId id, int i);
  virtual void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i);
  virtual int32_t ReservedSlot139(int32_t a, int32_t b);
  // Preset parameters: (host parameter index, value) and (index, recording flag).
  virtual void R2L_PresetFloatAutomation(int32_t index, float value, int i);
  virtual void R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int i);
  // Notices arriving at input i.
  virtual void L2R_TriggerId(TriggerId id, int i);
  virtual void L2R_BusTriggerId(TriggerId id, const CString& name, int i);
  virtual void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i);
  virtual void L2R_MidiAllNotesOff(TriggerId id, int i);
  virtual void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i);
  virtual void L2R_GetPresetInsts(InstList* list, int i);
  virtual void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i);
  // View chain draw request: origin x and y in pixels, pixels per grid unit; the index stands
  // before the optional clip rectangle (relative to the origin; null: none).
  virtual void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                              const Gdiplus::RectF* clip);
  virtual int L2R_GetTemplateType(TriggerId id, int i);
  virtual void L2R_SetVstParameter(int32_t a, float b, int32_t c, int i);
  virtual void L2R_SetNProgs(int32_t count, int i, int32_t reset);       // the index is the second argument
  virtual void L2R_SetCurrentProg(int32_t program, int i, int32_t flag); // the index is the second argument
  virtual void L2R_ClearCurrentProg(int i, int32_t a);                   // the index is the first argument
  virtual void L2R_SaveCurrentProg(int i);
  virtual void L2R_SetLock(int32_t lock, int i);
  virtual CParserRule* L2R_GetRule(TriggerId id, int i);
  virtual void L2R_ReLink(TriggerId id, int i);
  virtual void L2R_OffsetChange(TriggerId id, CInst* inst, int i);
  virtual void L2R_ReLink2(TriggerId id, int i);
  virtual void L2R_BusReLink(const CString& name, TriggerId id, int i);
  virtual void L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name, int i);
  virtual void R2L_SetInOutType(TriggerId id, int type, int i);
  virtual void L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int i);
  // Window that shows a view: (request id, rectangle in grid units, scale).
  virtual CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i);
  virtual Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i);
  virtual void L2R_ViewAreaChanged(TriggerId id, int i);
  virtual void ReservedSlot168(int32_t a, int32_t b, int32_t c);
  virtual void R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int i);
  virtual Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int i);
  virtual Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, TriggerId id, int i);
  // Poly voices: (trigger id, voice id, note, velocity, zone[, allocator]).
  virtual void L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone,
                            IVoices* voices, int i);
  virtual void L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i);
  virtual void L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i);
  virtual void L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i);
  virtual void R2L_BusGetNames(TriggerId id, BusNameList* names, int i);
  virtual int L2R_BusGetInputType(const CString& name, TriggerId id, int i);
  virtual CInstModuleGui* R2L_GetView(TriggerId id, int i);
  virtual void T_Event(CTimedEventBase* event, int i);
  virtual bool L2R_StreamIsActive(TriggerId id, int i);
  // End-point collection of poly sections: (pass id, collection).
  virtual void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i);
  virtual void L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i);
  virtual void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i);
  virtual void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i);

  // --- Non-virtual helpers ---------------------------------------------------------------
  // The created-as type id: the symbol's id when there is a symbol, else the id passed at creation.
  uint16_t GetTypeId() const;
  bool HasTypeId(uint16_t id) const { return GetTypeId() == id; }
  CPrimitiveSymbol* GetSymbol() const { return m_pSymbol; }
  CInstCustom* GetParent() const { return m_pParent; }
  void SetParent(CInstCustom* parent) { m_pParent = parent; }
  int16_t GetIndexInParent() const { return m_indexInParent; }
  void SetIndexInParent(int16_t index) { m_indexInParent = index; }
  const CString& GetLabel() const { return m_label; }
  void SetPosition(uint16_t x, uint16_t y) { m_x = x; m_y = y; }
  int32_t GetLastPassId() const { return m_lastPassId; }
  CMonoSoundProcess* GetSoundProcess() const { return m_pSoundProcess; }
  void SetSoundProcess(CMonoSoundProcess* process) { m_pSoundProcess = process; }

  int GetInputCount() const { return static_cast<int>(m_inputs.size()); }
  int GetOutputCount() const { return static_cast<int>(m_outputs.size()); }
  const std::vector<CConnectorIn*>& GetInputs() const { return m_inputs; }
  const std::vector<CConnectorOut*>& GetOutputs() const { return m_outputs; }

  // The engine's services (through GetSynth), null without an engine.
  IEngineServices* GetEngine();
  TriggerId NewTriggerId();
  // With an engine whose trigger-limit mode is not 1, replaces *id by a new id; returns *id.
  TriggerId RefreshTriggerId(TriggerId* id);
  bool UsesStandardTriggerLimit();
  bool IsInMultiLinkSend();
  bool IsEngineClosing();
  void LockEngine();
  void UnlockEngine();
  void QueueForRelink();
  void AddToModuleNotifyList();
  void RemoveFromModuleNotifyList();
  // Ownership of state passes; dropped without a schematic window.
  void RecordStateForUndo(CStateData* state);
  bool TypeHasConnectorType(int type) const;
  void DrawScaledInto(Gdiplus::Graphics* g, const Gdiplus::RectF& target);

  // Draw shadows of symbol parts and connectors (off only while toolbox pictures are drawn).
  static bool DrawShadows;

 protected:
  // Appends connectors built from the symbol's descriptions (outputs, then inputs, at creation).
  void CreateConnectorsFromSymbol();
  // Connector lists for derived classes that build their own connectors; the component owns them.
  std::vector<CConnectorIn*>& Inputs() { return m_inputs; }
  std::vector<CConnectorOut*>& Outputs() { return m_outputs; }
  // A stored position: two bytes when asBytes, else two signed 16-bit values; each coordinate is
  // wrapped into the sheet.
  static void LoadPosition(CArchive& ar, bool asBytes, uint16_t* x, uint16_t* y);
  // Byte positions only go into files written for a version that reads them as bytes: copies,
  // exports and chunks are written at the current version and keep full positions.
  static void SavePosition(CArchive& ar, uint16_t x, uint16_t y);

 private:
  CInstCustom* m_pParent;
  int32_t m_lastPassId = -1;
  int16_t m_indexInParent = -1;
  uint16_t m_x;
  uint16_t m_y;
  CString m_label;
  CPrimitiveSymbol* m_pSymbol = nullptr;
  std::vector<CConnectorIn*> m_inputs;
  std::vector<CConnectorOut*> m_outputs;
  CMonoSoundProcess* m_pSoundProcess = nullptr;
  uint16_t m_createdTypeId;
};

// out = intersection of a and b; true when its width and height both exceed 1.1920929e-7.
bool IntersectRectF(Gdiplus::RectF& out, const Gdiplus::RectF& a, const Gdiplus::RectF& b);

// Stores value into slot; true only when it differed from the slot's old content.
template <typename T>
bool UpdateIfChanged(const T& value, T& slot) {
  if (slot == value) return false;
  slot = value;
  return true;
}
