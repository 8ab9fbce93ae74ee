#pragma once
// CInst: the base of every component of a schematic, primitives and modules alike. It knows its
// parent module, position, label and primitive symbol, owns its input and output connectors, and
// declares the virtual operations by which the editor, storage and drawing reach a component and
// by which components exchange values, events and compilation passes along links (the R2L_
// operations travel from a target toward its sources, the L2R_ operations from a source toward
// its targets, T_Event delivers a timed event). The class has two faces: the editor, storage and
// drawing operations, and the link protocol generated from LinkMessages.def. Every protocol
// operation takes the index of the connector it arrives through as its last argument unless
// noted otherwise.
#include <cstdint>
#include <vector>

#include "engine/core/LinkMessage.h"
#include "engine/core/ProtocolTypes.h"

class CMutex;
class IEngineServices;

class CInst {
 public:
  // (type id, engine, parent module, x, y): the arguments every factory passes. The engine is not
  // used by the base; the component reaches its engine through its parent.
  CInst(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  CInst(const CInst&) = delete;
  CInst& operator=(const CInst&) = delete;

  // --- Editor, storage, geometry and drawing -----------------------------------------------
  virtual ~CInst();
  // The type's name and help text: the string ids of the symbol row. A class overrides them only
  // where its name is computed (from its settings or its operation).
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
  // The data type a connector inserted by the editor at index i takes; inherited is the type of
  // the neighbour it was placed after (or before, when it is the first).
  virtual int GetInsertedConnectorType(bool input, int i, int inherited) const {
    (void)input;
    (void)i;
    return inherited;
  }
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
  // The control under a point relative to the component (grid units): 0 when there is none, any
  // other value (often the cursor kind, -1 the default cursor) when one is hit.
  virtual int HitTestGui(Gdiplus::PointF point);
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
  // The background-colour component answers its colour (ARGB); every other component: false.
  virtual bool GetBackgroundColorValue(int32_t* argb) { (void)argb; return false; }

  // --- Link protocol ----------------------------------------------------------------------
  // One virtual operation per row of LinkMessages.def, the index of the arriving connector last;
  // the defaults answer the neutral value (nothing, false, 0, 0.0, null, empty text), except
  // L2R_ReLink2, R2L_SetInOutType and T_Event (see Inst.cpp).
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_OWNER_##crossing(virtual result TW_LM_NAME(family, name) TW_LM_APPEND(int i, params);)
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  // View chain: mouse capture; each link on the way passes itself along.
  virtual void R2L_CaptureMouse(TriggerId id, CLink* link, int i);
  // Input i was triggered (connectors carry it as Trigger).
  virtual void L2R_TriggerId(TriggerId id, int i);
  // View chain draw request: origin x and y in pixels, pixels per grid unit; the index stands
  // before the optional clip rectangle (relative to the origin; null: none).
  virtual void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                              const Gdiplus::RectF* clip);
  virtual void L2R_SetNProgs(int32_t count, int i, int32_t reset);       // the index is the second argument
  virtual void L2R_SetCurrentProg(int32_t program, int i, int32_t flag); // the index is the second argument
  virtual void L2R_ClearCurrentProg(int i, int32_t a);                   // the index is the first argument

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
  // The connector lists as the editor inserts, removes and reorders connectors (it renumbers them).
  std::vector<CConnectorIn*>& EditInputs() { return m_inputs; }
  std::vector<CConnectorOut*>& EditOutputs() { return m_outputs; }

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
  // The audio lock of the component's engine (the process-wide one while it has none).
  CMutex& AudioLock();
  void QueueForRelink();
  void AddToModuleNotifyList();
  void RemoveFromModuleNotifyList();
  // Ownership of state passes; dropped without a schematic window.
  void RecordStateForUndo(CStateData* state);
  bool TypeHasConnectorType(int type) const;
  void DrawScaledInto(Gdiplus::Graphics* g, const Gdiplus::RectF& target);
  // The front panels that the View chain behind output 0 reaches (InstGuiItems.cpp): one view
  // rectangle per panel, their union (zero without any), and whether a given panel is reached.
  void GetGuiItemAreas(std::vector<Gdiplus::RectF>& areas);
  Gdiplus::RectF GetGuiItemBounds();
  bool ReachesGuiItem(CInstModuleGui* item);

  // Draw shadows of symbol parts and connectors (off only while toolbox pictures are drawn).
  static bool DrawShadows;

 protected:
  // Appends connectors built from the symbol's descriptions (outputs, then inputs, at creation).
  void CreateConnectorsFromSymbol();
  // Takes the symbol of another type id (components whose kind decides their type); the
  // connectors stay as they are. Nothing happens for an id without a symbol.
  void ReplaceSymbol(uint16_t typeId);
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
