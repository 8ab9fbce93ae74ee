#pragma once
// A module: a component holding a schematic of its own (its CSchematicContents). Its connectors
// mirror the boundary primitives inside it (CInstAllIn / CInstAllOut), every link-protocol
// operation that reaches one of them crosses to the matching boundary primitive, and it stores
// itself as the module record of the schematic archive. It carries the error-inside mark raised
// by links that reach the trigger limit anywhere below, the sync id of synced copies and the
// purgeable and pinned flags. The engine's root module (type 0) is a module too.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/component/Inst.h"
#include "engine/modules/SchematicContents.h"

class CInstAllIn;
class Window;
class CInstAllOut;
class CInstWirelessIn;
class CInstWirelessOut;
class CInstPresetManager;
class CInstMHelp;
class CInstModuleGui;
class CAutoPanelSetBase;
class CAutoFrontPanelSet;
class CAutoPropertiesSet;
class CGuiItemList;

class CInstCustom : public CInst, public IModuleServices {
 public:
  CInstCustom(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstCustom() override;

  // --- CInst operations ---------------------------------------------------------------------
  void Load(CArchive& ar, int version) override;
  void Save(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinks() override;
  void RefreshLinksGuarded() override;
  void SetSize(Gdiplus::SizeF size) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  CSynth* GetSynth() override { return m_pSynth; }
  bool IsModule() override { return true; }
  // Ordinary modules open in the editor; module-like primitives built on this class do not.
  bool CanOpenModule() override { return true; }
  bool HasError() override { return m_errorInside; }
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  bool IsInputTemplate(int i) override;
  bool IsOutputTemplate(int i) override;
  bool IsInputStream(int i) override;
  bool IsOutputStream(int i) override;
  bool IsInputProcessActive(CMonoSoundProcess* process, int i) override;
  bool IsOutputProcessActive(CMonoSoundProcess* process, int i) override;
  bool ContainsPanelPoint(float x, float y) override;
  // With a current panel and the point (relative to the module) inside its view rectangle: the
  // item under it (ModuleHitTest.cpp); 1 when there is one (GetHitItem names it), else 0.
  int HitTestGui(Gdiplus::PointF point) override;
  CMousePositionInfo* GetHitItem() const { return m_pHitItem; }
  void OnMouseEvent(CGuiMouseEvent* event) override;
  void OnRecompileRequest() override;
  void TreeNotify() override;

  // --- Crossing into the module: a request at output i goes to output-boundary entry i, a notice
  // at input i to input-boundary entry i (messages that pass modules, LinkMessages.def) -------
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_CROSS_##crossing(result TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) override;)
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  void L2R_SetNProgs(int32_t count, int i, int32_t reset) override;
  void L2R_SetCurrentProg(int32_t program, int i, int32_t flag) override;
  void L2R_ClearCurrentProg(int i, int32_t a) override;

  // --- The module's own virtual operation -----------------------------------------------------
  virtual void SortBoundaryPrimitives();

  // --- Drawing (InstCustomDrawing.cpp) ----------------------------------------------------------
  // The module box: background, connector tags, marks, panel button and the current panel.
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  // The contents under the engine mutex, with the graphics moved by minus the view offset (pixels).
  void DrawContents(Gdiplus::Graphics* g, Gdiplus::PointF viewOffset, float scale, const InstList& only,
                    const InstList& except, bool linkFilter, const Gdiplus::RectF* clip, bool panelsAsConnectors,
                    bool linksOnTop, bool noLinks);
  // A new child of the type at a pixel position of this module's view (grid position rounded);
  // null for a negative position or a type without a factory.
  CInst* CreateChildAt(float pixelX, float pixelY, int typeId, float zoom);
  // Module labels are drawn (off while a picture for a module file is rendered).
  static bool DrawLabels;

  // --- IModuleServices ------------------------------------------------------------------------
  CInst* AsInst() override { return this; }
  void SetErrorInside() override;
  void ClearErrorInside() override;
  bool ContainsChild(const CInst* inst) const override;
  int GetChildCount() const override;
  CInst* GetChildAt(int index) const override;
  void AddLinkToContents(CLink* link) override;
  void RemoveLinkFromContents(CLink* link) override;
  void AddToRemovalNotifyList(CInst* inst) override;
  void RemoveFromRemovalNotifyList(CInst* inst) override;

  // --- Contents and boundary ------------------------------------------------------------------
  CSchematicContents* GetContents() const { return m_pContents; }
  std::vector<CInstAllIn*>& InputBoundaries() { return m_inputBoundaries; }
  std::vector<CInstAllOut*>& OutputBoundaries() { return m_outputBoundaries; }
  std::vector<CConnectorIn*>& ModuleInputs() { return Inputs(); }
  std::vector<CConnectorOut*>& ModuleOutputs() { return Outputs(); }
  CConnectorIn* FindInputConnectorOfBoundary(const CInstAllIn* boundary);
  CConnectorOut* FindOutputConnectorOfBoundary(const CInstAllOut* boundary);
  // Data types of both sides of every boundary pair brought in line.
  void SyncInputTypes();
  void SyncOutputTypes();
  // True once the module's destructor runs (its children go with it).
  bool IsBeingDestroyed() const { return m_destroying; }
  // The engine's root module is type 0.
  bool IsRootModule() const { return GetTypeId() == 0; }

  // A new link from output to input, appended to the contents.
  CLink* LinkConnectors(CConnectorOut* output, CConnectorIn* input);
  CLink* LinkChildren(CInst* source, int output, CInst* target, int input);
  bool HasInstrumentConnectors();

  // --- Export (the schematic editor installs the dialogs and writers) ---------------------------
  // The plug-in export of this module through the installed handler; false without one or when
  // nothing was written.
  bool ExportVstPlugin(Window* parent = nullptr);
  using VstExportHandler = bool (*)(CInstCustom* module, Window* parent);
  // Installs the handler and answers the previous one.
  static VstExportHandler SetVstExportHandler(VstExportHandler handler);
  // The stand-alone program export of this module, likewise.
  bool ExportExecutable(Window* parent = nullptr);
  using ExeExportHandler = bool (*)(CInstCustom* module, Window* parent);
  static ExeExportHandler SetExeExportHandler(ExeExportHandler handler);

  // --- Searches -------------------------------------------------------------------------------
  CInst* FindChildByTypeRecursive(int typeId) const;
  void CollectChildrenOfType(InstList& list, int typeId) const;
  void CollectChildren(InstList& list) const;
  void RefreshPropertyModules();
  CInstPresetManager* FindPresetManager() const;
  void SetPresetManager(CInstPresetManager* manager) { m_pPresetManager = manager; }
  CInstMHelp* FindModuleHelp() const;
  CString GetModuleHelpText() const;
  CInst* FindSynthFocusChild(bool second);

  // --- Wireless searches (defined in ModuleWireless.cpp) -------------------------------------
  // Appends to the output's receivers the wireless inputs it reaches from this module down.
  void CollectWirelessReceivers(CInstWirelessOut* output);
  // The outputs that reach an input (none: only the alternative key), from this module to the root.
  void CollectWirelessOutsForInput(CInstWirelessIn* input, InstList& result, int altType, const CString& altLabel);
  // The outputs sharing the output's key, from this module outward until a level yields any.
  void CollectWirelessOutsByName(CInstWirelessOut* output, InstList& result, int altType, const CString& altLabel);
  void CollectUpWirelessOutsForInput(CInstWirelessIn* input, InstList& result, int altType, const CString& altLabel);
  void CollectUpWirelessOutsByName(CInstWirelessOut* output, InstList& result, int altType, const CString& altLabel);
  void CollectUnlinkedWirelessIns(InstList& result);
  void CollectUpWirelessOuts(InstList& result);
  bool HasUpWirelessOut();
  // Refreshes the wireless links touched by a change of one of this module's components.
  void RelinkWireless(CInst* component, int altType, const CString& altLabel);

  // --- Sync ids -------------------------------------------------------------------------------
  int16_t GetSyncId() const { return m_syncId; }
  void SetSyncId(int16_t id) { m_syncId = id; }
  int CountSyncedCopies();
  bool HasSyncedCopies();
  bool HasSyncedCopyIn(CInstCustom* module);
  void ClearSyncIds();
  void SetDragging(bool dragging) { m_dragging = dragging; }
  bool IsDragging() const { return m_dragging; }
  // The editor's panel edit mode of the current panel (not saved).
  bool IsPanelEditMode() const { return m_panelEditMode; }
  void SetPanelEditMode(bool on) { m_panelEditMode = on; }

  // --- Built-in modules -----------------------------------------------------------------------
  // Fills the module from a MODULE resource of this library; throws CTextException when the
  // resource is missing or cannot be read.
  void LoadFromModuleResource(int id);

  // --- Panels (defined in InstCustomPanels.cpp) ------------------------------------------------
  // A panel created in or put back into the module; null clears the current and remembered panel.
  void AddPanel(CInstModuleGui* panel);
  // A panel that goes (nothing when it is not registered).
  void RemovePanel(CInstModuleGui* panel);
  const std::vector<CInstModuleGui*>& GetPanels() const { return m_panels; }
  CInstModuleGui* GetCurrentPanel() const { return m_pCurrentPanel; }
  CInstModuleGui* GetRememberedFrontPanel() const { return m_pRememberedFrontPanel; }
  CInstModuleGui* GetFrontPanel() const;
  CInstModuleGui* GetPropertiesPanel() const;
  bool HasFrontPanel() const { return GetFrontPanel() != nullptr; }
  bool HasPropertiesPanel() const { return GetPropertiesPanel() != nullptr; }
  int CountFrontPanels() const;
  bool LacksFrontPanel() const;
  bool CanAddPropertiesPanel() const;
  bool IsShowingPropertiesPanel() const;
  Gdiplus::RectF GetPanelRect() const;
  void SetPanelRect(const Gdiplus::RectF& rect);
  void SetFrontPanelEnabled(uint8_t enabled);
  bool IsFrontPanelEnabled() const;
  bool PanelHasFrame() const;
  bool TestPanelFlags(uint8_t mask) const;
  void UpdatePanelAndSort();
  bool GetPanelGuiItems(CGuiItemList& list, bool firstFrontPanel, bool properties);
  bool GetPanelWirelessOuts(InstList& list, CInstWirelessOut** wirelessOut, bool firstFrontPanel, bool properties);
  // The editor's switches between plain box, front panel and properties panel.
  void ToggleFrontPanel();
  void ToggleProperties();

  // --- Automatic panel sets (defined in InstCustomPanels.cpp) ---------------------------------
  void UpdateAutoFrontPanel();
  void UpdateAutoPropertiesPanel();
  void RemoveAutoFrontPanel();
  void RemoveAutoPropertiesPanel();
  CAutoFrontPanelSet* GetAutoFrontPanelSet() const { return m_pAutoFrontPanelSet.get(); }
  CAutoPropertiesSet* GetAutoPropertiesSet() const { return m_pAutoPropertiesSet.get(); }
  bool HasAutoFrontPanelSet() const { return m_pAutoFrontPanelSet != nullptr; }
  bool HasAutoPropertiesSet() const { return m_pAutoPropertiesSet != nullptr; }
  CInstModuleGui* GetAutoFrontPanelGui() const;
  CInstWirelessIn* GetAutoFrontPanelWirelessIn() const;
  CInstWirelessOut* GetAutoFrontPanelWirelessOut() const;
  CInstModuleGui* GetAutoPropertiesGui() const;
  CInstWirelessOut* GetAutoPropertiesWirelessOut() const;
  bool IsAutoFrontPanelActive() const;
  bool IsAutoPropertiesActive() const;
  bool IsAutoFrontPanelGui(const CInst* inst) const;
  bool IsAutoFrontPanelWirelessIn(const CInst* inst) const;
  bool IsAutoFrontPanelWirelessOut(const CInst* inst) const;
  bool IsAutoPropertiesGui(const CInst* inst) const;
  bool IsAutoPropertiesWirelessOut(const CInst* inst) const;

  // --- Geometry and flags ---------------------------------------------------------------------
  // The box size that counts: the current panel's, else the module's own (grid units).
  float GetBoxWidth() const;
  float GetBoxHeight() const;
  int32_t GetOwnBoxWidth() const { return m_boxWidth; }
  int32_t GetOwnBoxHeight() const { return m_boxHeight; }
  float GetZoom() const { return m_zoom; }
  void SetZoom(float zoom) { m_zoom = zoom; }
  Gdiplus::PointF GetViewOrigin() const { return Gdiplus::PointF(m_viewX, m_viewY); }
  void SetViewOrigin(float x, float y) { m_viewX = x; m_viewY = y; }
  bool IsPurgeable() const { return m_purgeable; }
  void SetPurgeable(bool purgeable) { m_purgeable = purgeable; }
  bool IsPropertiesPinned() const { return m_propertiesPinned; }
  void SetPropertiesPinned(bool pinned) { m_propertiesPinned = pinned; }
  uint8_t GetPropertiesShiftX() const { return m_propertiesShiftX; }
  uint8_t GetPropertiesShiftY() const { return m_propertiesShiftY; }
  // The panel mode byte of the module record for the current panel.
  uint8_t GetPanelMode() const;
  TriggerId GetLastRelinkId() const { return m_lastRelinkId; }

  // True while a module reader runs the type synchronisation of a module it has just read.
  static bool IsModuleLoadPass();

 private:
  CConnectorIn* OutputBoundaryInput(int i) const;   // input connector of output-boundary entry i
  CConnectorOut* InputBoundaryOutput(int i) const;  // output connector of input-boundary entry i
  bool InputHasFixedStreamType(int i) const;
  void RelinkFixedStreamInputs();
  void AdvanceProgressAfterSave();
  void AdvanceProgressAfterLoad(int version);
  bool ChildErrorRemains() const;
  void QueueOwnRedraw();
  int CountModulesWithSyncId(int16_t id, const CInstCustom* skip) const;
  // Panels
  CAutoPanelSetBase* AutoSetOfKind(bool properties) const;
  bool HasOwnPanelOfKind(bool properties) const;
  void SuspendAutoSet(CAutoPanelSetBase* set);
  CAutoFrontPanelSet* AutoFrontPanelSetForLoad();
  CAutoPropertiesSet* AutoPropertiesSetForLoad();
  void ApplyPanelMode(uint8_t mode);
  void SwitchPanel(CInstModuleGui* target, bool openingProperties, bool closingProperties);
  void AnimateSwitch(CInstModuleGui* target, bool openingProperties, bool closingProperties);
  void ApplyAnimationStep(float width, float height, bool horizontal, float step, bool openingProperties,
                          bool closingProperties);
  Gdiplus::RectF GetWindowRect();
  int MinimumBoxHeight() const;

  std::vector<CInstModuleGui*> m_panels;
  int32_t m_boxWidth = 6;
  int32_t m_boxHeight = 3;
  CSynth* m_pSynth;
  TriggerId m_lastRelinkId = -1;
  std::vector<CInst*> m_notifyList;
  std::vector<CInstAllOut*> m_outputBoundaries;
  std::vector<CInstAllIn*> m_inputBoundaries;
  float m_viewX = 0.0f;
  float m_viewY = 0.0f;
  CInstPresetManager* m_pPresetManager = nullptr;
  CInstModuleGui* m_pCurrentPanel = nullptr;
  CInstModuleGui* m_pRememberedFrontPanel = nullptr;
  CSchematicContents* m_pContents;
  float m_zoom = 1.0f;
  CMousePositionInfo* m_pHitItem = nullptr;  // the last HitTestGui's item
  std::unique_ptr<CAutoFrontPanelSet> m_pAutoFrontPanelSet;
  std::unique_ptr<CAutoPropertiesSet> m_pAutoPropertiesSet;
  uint8_t m_propertiesShiftX = 0;
  uint8_t m_propertiesShiftY = 0;
  int16_t m_syncId = 0;
  bool m_propertiesPinned = false;
  bool m_purgeable = false;
  bool m_dragging = false;
  bool m_panelEditMode = false;
  // Marked by script components from the threads that post their work (a host's, the timed
  // events'), read from any of them.
  std::atomic<bool> m_errorInside{false};
  bool m_destroying = false;
};

// True when the component has at least one input and one output and every connector is of type
// Mono, Stream or Midi.
bool HasOnlyStreamConnectors(CInst* inst);
