#pragma once
// CSchematicView: the shown module's zoom and scroll, the conversions between grid units,
// schematic pixels and client pixels, the rules on what a module may receive, putting removed
// components back and taking them out, the selection of the shown module, and its drawing.
#include <map>
#include <memory>
#include <vector>

#include "editor/handle/InstHandle.h"
#include "editor/handle/LinkHandle.h"
#include "editor/view/SchematicDrawing.h"
#include "platform/base/Geometry.h"

class CGuiEditor;
class CModule;
class ISchematicViewWindow;
class IViewNavigationPanel;
class IViewZoomPanel;

// One module entered, in the view's navigation history; the preview belongs to the entry and is
// built by whoever shows the history.
struct CNavHistoryEntry {
  struct IPreview {
    virtual ~IPreview() = default;
  };
  CInst* module = nullptr;
  std::unique_ptr<IPreview> preview;
};

// The buttons of the action bar under the selection.
enum SelectionAction : int {
  SA_Delete,
  SA_SetName,
  SA_MoveIntoModule,
  SA_MakeModule,
  SA_LinkSelected,
  SA_AddToToolbox,
  SA_EnableProperty,
  SA_ToggleFrontPanel,
  SA_ToggleMinimize,
  SA_ToggleShowInParent,
  SA_ToggleEditPanel,
  SA_CreateVst,
  SA_CreateStandalone,
  SA_FocusMode,
  SA_Count
};

// Stepping through synchronised copies of a module: where it started, the copy shown, its
// counter (shown one-based) among the copies found, and whether that copy still matches.
struct SSyncStepState {
  CInst* source = nullptr;
  CInst* current = nullptr;
  int position = 0;
  int count = 0;
  bool outOfSync = false;
};

// Following a wireless component to each of its partners in turn.
struct SWirelessFollowState {
  CInst* source = nullptr;
  CInst* current = nullptr;
};

class CSchematicView {
 public:
  explicit CSchematicView(ISchematicViewWindow* window) : m_pWnd(window) {}
  ~CSchematicView();
  CSchematicView(const CSchematicView&) = delete;
  CSchematicView& operator=(const CSchematicView&) = delete;

  void SetEngine(CSynth* engine) { m_pSynth = engine; }
  CSynth* GetEngine() const { return m_pSynth; }

  // --- Shown module, zoom and scroll ---------------------------------------------------------
  CInstHandle GetShownModule() const;
  CInstHandle GetRootModule() const;
  // The module being edited, which navigation never leaves upwards: the engine's root unless set.
  void SetTopModule(const CInstHandle& module);
  CInstHandle GetTopModule() const;
  // True when the module is the top module or lies inside it.
  bool IsWithinTop(const CInstHandle& module) const;
  float GetGridSize() const;
  void GetScroll(Gdiplus::PointF& out) const;
  // Limited to 0 .. grid size x 1019 when clamp is set, rounded to whole pixels; true when changed.
  bool SetScroll(float x, float y, bool clamp);
  void SetScrollFrom(const Gdiplus::PointF& base, const Gdiplus::PointF& gridOffset);
  void SetGridSize(float size, bool updateZoomPanel);
  void ZoomAt(const Gdiplus::PointF& scroll, float size);
  void ResetZoom();
  Gdiplus::RectF GetVisibleRect() const;

  // --- Conversions (through the scroll; none scales) -----------------------------------------
  Gdiplus::PointF SchematicToClient(const Gdiplus::PointF& p) const;
  Gdiplus::PointF ClientToSchematic(const Gdiplus::PointF& p) const;
  Gdiplus::RectF SchematicRectToClient(const Gdiplus::RectF& r) const;
  Gdiplus::RectF ClientRectToSchematic(const Gdiplus::RectF& r) const;
  void SetInsertPoint(const Gdiplus::PointF& client);
  Gdiplus::PointF GetInsertPoint() const { return m_insertPoint; }

  // Repaints the whole window unless the sender is the window.
  void Refresh(const void* sender);

  std::vector<CLink*> GetShownModuleLinks() const;
  CInstHandle GetNextChild(const CInstHandle& h) const;
  CInstHandle GetPreviousChild(const CInstHandle& h) const;

  // --- Placing -------------------------------------------------------------------------------
  // -1 no restriction, 0 refused, 1 allowed.
  int CanAddPrimitive(int16_t typeId) const;
  // True when a component of typeId added to the shown module, a copy of added placed in module,
  // or a module made of group would nest modules deeper than a reader takes (kModuleNestingText).
  bool AddNestsTooDeep(int16_t typeId) const;
  static bool PlaceNestsTooDeep(CInst* added, CInstCustom* module);
  static bool MakeModuleNestsTooDeep(const HandleList& group);
  // A new primitive at a point in schematic pixels of the module (null: the shown module), kept
  // within the extent; empty when none was created.
  CInstHandle AddPrimitiveAt(const Gdiplus::PointF& at, int16_t typeId, CInstCustom** module);
  bool IsPrimitiveAllowed(int16_t typeId) const { return CanAddPrimitive(typeId) != 0; }
  // A copy of a library module placed as AddPrimitiveAt places a primitive, at least two grid
  // units from the left (SchematicModulePlacing.cpp); empty without a module to be had.
  CInstHandle AddModuleAt(const Gdiplus::PointF& at, CModule* item, CInstCustom** module);
  // Moves a component just placed back within the extent on the right and below.
  static void KeepInExtent(const CInstHandle& h);

  // Puts back components an undone delete took out (last first), under the audio lock.
  void RestoreComponents(std::vector<CInstHandle> handles);
  // Takes components out of their modules (first first), under the audio lock, drops removed
  // modules from the history and the bookmarks, and clears the selection.
  void RemoveComponents(std::vector<CInstHandle> handles);

  // --- Link compatibility -------------------------------------------------------------------
  // May the source's pin feed the target's input: the data types, a Template pin's allowed types
  // and the poly section's end points; anything goes while Shift is held.
  bool CanLinkConnectors(const CInstHandle& src, int srcPin, const CInstHandle& dst, int dstInput) const;
  // Does the source's pin feed the target's input already (a second such link would double
  // every trigger and value it carries). Shift does not change it.
  static bool LinkExists(const CInstHandle& src, int srcPin, const CInstHandle& dst, int dstInput);
  // The connectors under two points (schematic pixels), source first.
  bool CanLinkAtPoints(const Gdiplus::PointF& from, const Gdiplus::PointF& to, bool ignoreExisting) const;
  // Links proposed for dragged components: to a neighbour on the left, then on the right.
  std::vector<SLinkCandidate> ProposeAutoLinks(std::vector<CInstHandle> handles) const;
  std::vector<SLinkCandidate> FindLinkFromLeft(const CInstHandle& h) const;
  std::vector<SLinkCandidate> FindLinkToRight(const CInstHandle& h) const;
  // Links chaining the selection column by column.
  std::vector<SLinkCandidate> ProposeChainLinks() const;
  static bool FindFirstLinkablePair(const CInstHandle& src, const CInstHandle& dst,
                                    const std::vector<SLinkCandidate>& proposedSoFar, SLinkCandidate& out);

  // --- Selection -----------------------------------------------------------------------------
  bool IsSelected(const CInstHandle& h) const { return h.FindInList(m_selection) >= 0; }
  void SetSelected(const CInstHandle& h, bool selected);
  void ToggleSelected(const CInstHandle& h) { SetSelected(h, !IsSelected(h)); }
  // Toggles each handle in turn, after clearing the selection unless adding.
  void SelectHandles(const HandleList& handles, bool add = false);
  // With closeProperties (and the setting on), properties panels not kept open close first.
  void ClearSelection(bool closeProperties = false);
  // Tells the window that the selection changed.
  void NotifySelectionChanged();
  const HandleList& GetSelection() const { return m_selection; }
  bool IsShowingSelection() const { return m_showSelection; }
  void SelectAt(int x, int y, bool toggle);
  void SelectInRect(const Gdiplus::RectF& r, bool add);
  void SelectTouchingRect(const Gdiplus::RectF& r, bool add);
  HandleList FindComponentsInRect(const Gdiplus::RectF& r, bool inside) const;
  std::vector<CInst*> GetSelectedInsts() const;
  std::vector<CLink*> GetSelectionLinks() const;
  bool SelectionHasModule() const;
  bool AllSelectedAreModules() const;
  bool SelectionHasLockedPanel() const;
  bool SelectionShowsInParent() const;
  bool IsSingleSelectionShowingProperties() const;
  // One plain module per synchronisable structure and one component per other type id.
  HandleList CollectDistinctKinds(HandleList list) const;
  void ToggleSelectionPanelEdit();
  void ToggleSelectionShowInParent();
  void SetSelectionKeepPropertiesOpen(bool on);
  void ToggleSelectionPropertiesPanel();
  void ResizeSelectionBy(float dx, float dy);
  void MoveSelectionBy(const Gdiplus::PointF& offset);
  // Offset in schematic pixels; links among the handles bring their bend points along.
  void MoveHandlesBy(const HandleList& handles, const Gdiplus::PointF& offset);
  // Offset in grid units; links among the handles bring their bend points along. Each
  // component's offset as it took it (an edge of the module may stop it short), in handle order.
  std::vector<Gdiplus::PointF> MoveHandlesByUnits(const HandleList& handles, const Gdiplus::PointF& units);
  // Each component by its own offset (grid units, in handle order), the bend points of the links
  // among them by linkUnits.
  void MoveHandlesEach(const HandleList& handles, const std::vector<Gdiplus::PointF>& offsets,
                       const Gdiplus::PointF& linkUnits);
  // Shows the selection in its highlight style for 150 ms (blocks the calling thread).
  void FlashSelection();

  // --- Hit tests and bounds (schematic pixels) ------------------------------------------------
  bool HitTestComponent(const Gdiplus::PointF& p, CInstHandle& out) const;
  bool HitTestConnector(const Gdiplus::PointF& p, CInstHandle& out, int& pin) const;
  Gdiplus::RectF GetHandlesBounds(const HandleList& handles, bool internalLinks, bool labels, bool attachedLinks) const;
  Gdiplus::RectF GetSelectionBounds(bool internalLinks, bool labels, bool attachedLinks) const {
    return GetHandlesBounds(m_selection, internalLinks, labels, attachedLinks);
  }
  Gdiplus::RectF GetOverlayBounds(bool withLinks) const;
  // The long label of one connector ("New Name" when it has no name).
  Gdiplus::RectF GetConnectorLabelRect(const CInstHandle& h, int pin) const;
  Gdiplus::RectF GetInputLabelsBounds(const CInstHandle& h) const;
  Gdiplus::RectF GetOutputLabelsBounds(const CInstHandle& h) const;

  // --- Action bar -----------------------------------------------------------------------------
  std::vector<SelectionAction> GetAvailableActions() const;
  int GetActionAt(int index) const;
  // A null frame stands for the selection's frame.
  Gdiplus::RectF GetActionBarRect(const Gdiplus::RectF* selectionFrame) const;
  Gdiplus::RectF GetActionButtonRect(int index, const Gdiplus::RectF* selectionFrame) const;
  int HitTestActionBar(const Gdiplus::PointF& p) const;
  static CString GetSelectionActionName(int kind);
  static int GetSelectionActionHintId(int kind);
  // The bar under the frame with every offered button; hoveredIndex is the bar position under the
  // pointer (-1: none).
  void DrawActionBar(Gdiplus::Graphics* g, const Gdiplus::RectF& selectionFrame, int hoveredIndex) const;
  void DrawActionButton(Gdiplus::Graphics* g, int kind, const Gdiplus::RectF& box, bool hovered) const;

  // --- Making a module from components of one module ------------------------------------------
  CInstHandle MakeModuleFromSelection(HandleList group);

  // --- Navigation history and bookmarks -------------------------------------------------------
  bool OpenModule(const CInstHandle& module);
  bool GoToParentModule();
  void ShowModule(const CInstHandle& module);
  bool GoToHistoryEntry(int index);
  bool GoForward() { return GoToHistoryEntry(m_historyIndex + 1); }
  void RebuildHistory();
  void TrimHistoryFrom(const CInstHandle& module);
  const std::vector<std::unique_ptr<CNavHistoryEntry>>& GetHistory() const { return m_history; }
  int GetHistoryIndex() const { return m_historyIndex; }
  void SetBookmark(int key);
  void GoToBookmark(int key);
  void RemoveBookmarksOf(const CInstHandle& module);
  CString GetBookmarkName(const CInstHandle& module) const;
  CString GetHistoryBookmarkName(int index) const;

  // --- Edit boxes, synchronised copies and wireless partners ----------------------------------
  void GoToNextEditBoxOrCopy(const CInstHandle& from) { StepEditBoxOrCopy(from, true); }
  void GoToPreviousEditBoxOrCopy(const CInstHandle& from) { StepEditBoxOrCopy(from, false); }
  void GoToNextWirelessPartner(const CInstHandle& h) { StepWirelessPartner(h, true); }
  void GoToPreviousWirelessPartner(const CInstHandle& h) { StepWirelessPartner(h, false); }
  bool IsFollowingWireless() const { return m_follow.source && m_follow.current; }
  void ClearFollowState();
  int GetFollowPosition(int& count, bool& isInput) const;
  const SSyncStepState& GetSyncStepState() const { return m_syncStep; }
  const SWirelessFollowState& GetFollowState() const { return m_follow; }
  // True for no component, and for one that each module up to the root holds (a component taken
  // out keeps its parent).
  static bool IsInSchematic(CInst* inst);
  // The modules below `from` sharing `module`'s sync id (matches are not searched further).
  static void CollectSyncCopies(const CInstHandle& from, const CInstHandle& module, HandleList& out, bool includeSelf);
  // Every other module of the tree sharing `module`'s sync id, depth first, copies inside copies
  // included: where an edit of `module` is repeated.
  HandleList CollectSyncEditTargets(const CInstHandle& module) const;
  // A clone of the edit for each of those modules (Action::CloneFor(from, to) may decline with
  // null), each marked as made by the editor rather than the user.
  template <class Action>
  std::vector<Action*> CloneActionForSyncCopies(Action* action, const CInstHandle& module) const {
    std::vector<Action*> clones;
    if (!action) return clones;
    for (const CInstHandle& copy : CollectSyncEditTargets(module))
      if (Action* clone = action->CloneFor(module, copy)) {
        clone->SetUserFlag(true);
        clones.push_back(clone);
      }
    return clones;
  }

  // --- Wireless defaults: the label and data type a new wireless primitive takes ---------------
  // Renaming or retyping a wireless primitive updates them; undoing that puts them back.
  const CString& GetLastWirelessLabel() const { return m_newWirelessLabel; }
  void SetLastWirelessLabel(const CString& label) { m_newWirelessLabel = label; }
  int GetLastWirelessType() const { return m_newWirelessDataType; }
  void SetLastWirelessType(int type) { m_newWirelessDataType = type; }

 private:
  bool InRootOrNone() const;
  void StepEditBoxOrCopy(const CInstHandle& from, bool forward);
  void StepWirelessPartner(const CInstHandle& h, bool forward);
  void ShowPartner(CInst* partner);
  void MoveLinksAmong(const HandleList& handles, const Gdiplus::PointF& units);
  bool HitsComponent(const CInstHandle& h, const Gdiplus::PointF& p, Gdiplus::Graphics* g, float lineHeight,
                     bool ctrl) const;
  Gdiplus::RectF LabelsBounds(const CInstHandle& h, bool inputs) const;
  void ResetGuiEdit();

  ISchematicViewWindow* m_pWnd;
  CString m_newWirelessLabel;      // "" at start
  int m_newWirelessDataType = 20;  // Template
  Gdiplus::PointF m_insertPoint{6.0f, 6.0f};
  HandleList m_selection;
  CSynth* m_pSynth = nullptr;
  bool m_showSelection = true;
  std::vector<std::unique_ptr<CNavHistoryEntry>> m_history;
  int m_historyIndex = 0;
  std::map<int, CInstHandle> m_bookmarks;
  CInstHandle m_bookmarkReturn;
  SSyncStepState m_syncStep;
  SWirelessFollowState m_follow;
  CInstHandle m_top;

 public:
  // --- Side panels (SchematicViewPanels.cpp): the attached navigation and zoom panels ----------
  // Attaching is mutual (the panel's SetView is called); null detaches. The zoom panel is given
  // the grid size as it attaches.
  void SetNavigationPanel(IViewNavigationPanel* panel);
  void SetZoomPanel(IViewZoomPanel* panel);
  IViewNavigationPanel* GetNavigationPanel() const { return m_pNavigationPanel; }
  IViewZoomPanel* GetZoomPanel() const { return m_pZoomPanel; }
  // Drops the previews of the current entry or of all, then refreshes the navigation panel
  // (nothing when none is attached).
  void RefreshNavigationPanel(bool currentOnly, bool dropPreviews);
  // Tells the panels what changed since they were last told: the zoom, the navigation path and
  // current entry, the scroll.
  void UpdatePanels();

 private:
  IViewNavigationPanel* m_pNavigationPanel = nullptr;
  IViewZoomPanel* m_pZoomPanel = nullptr;
  struct SPanelState {
    float grid = -1.0f;
    int index = -1;
    size_t entries = 0;
    CInst* module = nullptr;
    Gdiplus::PointF scroll;
  } m_panelState;

 public:
  // --- Drawing (SchematicDrawing.cpp): rectangles in client pixels ---------------------------
  // The shown module without the selected components (the window's cached picture).
  void DrawShownModule(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect);
  // Background, the unselected contents and the overlays.
  void DrawSchematicRegion(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, bool longLabels);
  void DrawComponentRegion(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, CInst* component);
  // Background and every component, the selection included, without overlays.
  void DrawPlainRegion(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect);
  void DrawComponents(Gdiplus::Graphics* g, std::vector<CInstHandle> handles);
  void DrawOverlays(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, bool noBar, bool greyPrimitives,
                    bool longLabels);
  void DrawBackground(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, const Gdiplus::PointF& scroll);
  // Every drawing entry point begins here: the background, the scroll and the clip moved by it
  // into schematic pixels; false when no module is shown, so nothing more is drawn.
  bool BeginRegion(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, Gdiplus::PointF* scroll,
                   Gdiplus::RectF* clip);
  void FillGrid(Gdiplus::Graphics* g, const Gdiplus::RectF& r, const Gdiplus::PointF& scroll);
  void DrawSelectionFrame(Gdiplus::Graphics* g, const CInstHandle& h, const Gdiplus::RectF& clientRect, bool noBar,
                          bool greyPrimitives);
  void DrawSelectionOutline(Gdiplus::Graphics* g, const CInstHandle& h, bool noBar);
  void DrawSelectedLabel(Gdiplus::Graphics* g, const CInstHandle& h);
  void DrawResizeGrip(Gdiplus::Graphics* g, const CInstHandle& h);
  void DrawSyncCountTag(Gdiplus::Graphics* g, const CInstHandle& h);
  void DrawConnectorLongLabels(Gdiplus::Graphics* g);
  void DrawSyncCopyBadge(Gdiplus::Graphics* g);
  void DrawFollowBadge(Gdiplus::Graphics* g);
  const SGridTile& GetGridTile() const { return m_gridTile; }
  void SetHoveredAction(int index) { m_hoveredAction = index; }
  // The window's front-panel item editor: its overlay is painted over its module when that is
  // selected, and other selected modules in panel editing get an overlay of their own. Null (no
  // window): no panel editing overlay is painted.
  void SetGuiEditor(CGuiEditor* editor) { m_pGuiEditor = editor; }
  CGuiEditor* GetGuiEditor() const { return m_pGuiEditor; }

 private:
  void DrawContentsOf(Gdiplus::Graphics* g, const Gdiplus::RectF* clip, const std::vector<CInst*>& only,
                      const std::vector<CInst*>& except, bool skipLinksOfExcepted, bool panelsAsConnectors,
                      bool linksOnTop, bool noLinks);
  void DrawPanelEditOverlay(Gdiplus::Graphics* g, const CInstHandle& h);
  void DrawOwnPanelEditOverlay(Gdiplus::Graphics* g);
  SGridTile m_gridTile;
  int m_hoveredAction = -1;
  CGuiEditor* m_pGuiEditor = nullptr;
};
