#pragma once
// CSchematicWnd: the editor window that shows one engine's shown module (its components and links,
// or a front panel) and edits it. It owns the mouse gesture in progress, the undo stack, the view,
// two back buffers and its timers; it is the view's window and the engine's schematic window.
// Outside the editing application (run mode 0) it is a run-time view in which only the
// components' own GUI receives the mouse.
#include <memory>
#include <vector>

#include "editor/handle/InstHandle.h"
#include "editor/handle/LinkHandle.h"
#include "editor/guiedit/GuiEditor.h"
#include "editor/undo/ActionRunner.h"
#include "editor/undo/UndoStack.h"
#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Window.h"
#include "theme/EditAutoClose.h"
#include "theme/OffscreenBuffer.h"

class CAction;
class CConnectorBase;
class IToolboxMenuItems;
struct SSchematicDropData;
struct FileDragInfo;
class CLink;
class Menu;
class CSynth;
class CToolTip;

// The mouse gesture in progress.
enum DragMode : int {
  DragNone = 0,
  DragPan = 1,
  DragMove = 2,
  DragLink = 3,
  DragBendPoint = 4,
  DragBand = 5,
  DragResize = 6,
  DragGuiBand = 7,
  DragPanelResize = 8,
  DragGuiToggleUnits = 9,
  DragGuiToggleEdge = 10,
  DragGuiResize = 11,
  DragGuiMove = 12,
};

// Writer of recovery copies that a hosting application may attach; nothing here implements it.
class IAutoSaveHandler {
 public:
  virtual ~IAutoSaveHandler() = default;
  virtual bool SaveRecoveryCopy() = 0;
  virtual void DiscardRecoveryCopy() = 0;
};

// The view and the engine both ask their window for its client rectangle, in their own types: each
// question reaches the window under its own name.
class CViewWindowSide : public ISchematicViewWindow {
 public:
  Gdiplus::RectF GetClientRect() final { return GetClientRectF(); }
  virtual Gdiplus::RectF GetClientRectF() = 0;
};
class CEngineWindowSide : public ISchematicWindow {
 public:
  CRect GetClientRect() final { return GetClientCRect(); }
  virtual CRect GetClientCRect() = 0;
};

class CStateData;

class CSchematicWnd : public IWindowHandler,
                      public IDropTarget,
                      public CViewWindowSide,
                      public CEngineWindowSide,
                      public ISchematicControlParent,
                      public IEditorOwner {
 public:
  // Timer ids.
  static constexpr UINT_PTR kAutoLinkDelayTimer = 1;
  static constexpr UINT_PTR kAutoLinkBlinkTimer = 2;
  static constexpr UINT_PTR kAutoLinkCommitTimer = 3;
  static constexpr UINT_PTR kCrashCheckTimer = 5;
  static constexpr UINT_PTR kPanelTimer = 100;
  static constexpr UINT_PTR kGuiEventTimer = 101;
  static constexpr UINT_PTR kAutoSaveTimer = 102;
  static constexpr UINT kCrashCheckPeriod = 100;  // ms

  CSchematicWnd();
  ~CSchematicWnd() override;
  CSchematicWnd(const CSchematicWnd&) = delete;
  CSchematicWnd& operator=(const CSchematicWnd&) = delete;

  // Creates the window ("Window name", a visible child of parent; a top-level window without one)
  // at rect. A window that exists already is destroyed first and made anew in the new parent; the
  // object, its undo stack and its view stay.
  bool Create(Window* parent, const CRect& rect);
  // The window shows this engine's current module and becomes its schematic window.
  void AttachEngine(CSynth* engine);
  Window* GetWindow() const { return Window::IsWindow(m_hWnd) ? m_hWnd : nullptr; }
  CSynth* GetEngine() const { return m_view.GetEngine(); }
  CSchematicView& GetView() { return m_view; }
  CUndoStack& GetUndoStack() { return m_undoStack; }
  // The schematic window that last received the keyboard focus (null: none).
  static CSchematicWnd* GetActiveWindow();

  // --- Timers ----------------------------------------------------------------------------------
  void StartGuiEventTimer();
  void StopGuiEventTimer();
  void OnTimer(UINT_PTR id);
  void CheckCodeFault();
  // Restarts the proposals of automatic links for the dragged components and their delay.
  void UpdateAutoLinkCandidates();
  void ArmAutoSaveTimer();
  void OnAutoSaveTimer();
  // Turns the accepted automatic-link candidates into link actions.
  void CommitAutoLinks();
  void SetAutoSaveHandler(IAutoSaveHandler* handler) { m_pAutoSaveHandler = handler; }

  // --- Painting and redraws (client pixels) -----------------------------------------------------
  // Paints the schematic into g: the cached contents, the view's overlays and, in run mode 0, the
  // gesture's overlay. clip: {left, top, right, bottom}; null: the whole client area.
  void DrawSchematic(Gdiplus::Graphics* g, const CRect* clip);
  void DrawGestureOverlay(Gdiplus::Graphics* g);
  void DrawRenameHighlight(Gdiplus::Graphics* g, bool active);
  void DrawAutoLinkCandidates(Gdiplus::Graphics* g);
  void RedrawAll() override;
  // {left, top, width, height}
  void RedrawRect(int left, int top, int width, int height);
  void RebuildBackBuffer() override;
  void RedrawComponent(const CInstHandle& h);
  // {left, top, right, bottom}
  void RedrawComponentArea(const CInstHandle& h, const CRect& area);
  void RedrawComponentSides(const CInstHandle& h);
  void RedrawSelectionArea() override;
  void RedrawAutoLinkCandidates();
  void EraseAutoLinkCandidates();
  void RedrawRenameLabel();
  void RefreshHover();
  Gdiplus::RectF GetContentWindowRect(bool withLinks) const;

  // --- Commands that add components and change connectors --------------------------------------
  // "*Delete", "*Add" (a "$" joins the step before), "*Name", "*MoveUp", "*MoveDn" on a connector.
  void DoConnectorCommand(const CInstHandle& h, int pin, const CString& command);
  void ChangeConnectorType(const CInstHandle& h, int pin, int dataType);
  // Adds one component for a creation id (a primitive type id, or a negative id for a script
  // component, a module output or a toolbox module) at a point in schematic pixels of module (null:
  // the shown module); empty when nothing was made. Not yet an edit: DropHandles enters it.
  CInstHandle CreateComponentAt(const Gdiplus::PointF& position, int creationId, CInstCustom* module);
  // The component that suits a connector's data type (with Shift a module output), made, named
  // and entered at the end of a link drag; empty when the type has none.
  CInstHandle CreateComponentForPin(const Gdiplus::PointF& position, int dataType, const CString& name);
  static int CreationIdForDataType(int dataType);
  // Enters components just made as one undoable placement and selects them.
  void DropHandles(const HandleList& handles);

  // --- Undo and redo ---------------------------------------------------------------------------
  // One user step of the undo stack back or forth, never during a gesture; then the whole window
  // is redrawn and the hover refreshed. False when nothing was stepped.
  bool Undo() { return StepUndoStack(false); }
  bool Redo() { return StepUndoStack(true); }

  // --- Focus, zoom --------------------------------------------------------------------------------
  void ZoomIn();
  void ZoomOut();
  void ResetZoomCommand();
  void ZoomAboutCentre(float oldGridSize) override;

  // --- Mouse ---------------------------------------------------------------------------------------
  void OnMouseMoveDispatch(UINT keyFlags, int x, int y, bool skipRepeat);
  bool IsPanelGesture() const { return m_dragMode >= DragGuiBand && m_dragMode <= DragGuiMove; }
  // A client point kept on the schematic and in the client area, snapped to the grid when asked.
  Gdiplus::PointF SnapClientPoint(const Gdiplus::PointF& client, bool snap);
  // One grid step of the selection for an arrow key.
  void NudgeSelection(UINT key);
  // The front panel's own press handling, which the item editor brings; false: not taken.
  bool OnGuiPress(UINT keyFlags, const Gdiplus::PointF& point) { (void)keyFlags, (void)point; return false; }
  bool OnGuiDoubleClick(UINT keyFlags, const Gdiplus::PointF& point) { (void)keyFlags, (void)point; return false; }

  // --- State read by callers and tests -------------------------------------------------------------
  int GetDragMode() const { return m_dragMode; }
  const CInstHandle& GetCaptureHandle() const { return m_captureHandle; }
  const CInstHandle& GetHoverHandle() const { return m_hoverHandle; }
  const std::vector<SLinkCandidate>& GetAutoLinkCandidates() const { return m_autoLinkCandidates; }
  const std::vector<SLinkCandidate>& GetAcceptedAutoLinks() const { return m_autoLinksAccepted; }
  int GetAutoLinkBlinkCount() const { return m_autoLinkBlinkCount; }
  UINT_PTR GetAutoLinkTimerId() const { return m_autoLinkTimerId; }
  bool IsWindowBufferStale() const { return m_windowBufferStale; }
  Window* GetReturnFocusWindow() const { return Window::IsWindow(m_pReturnFocusWnd) ? m_pReturnFocusWnd : nullptr; }

  // ISchematicViewWindow
  void ResetGuiEdit() override { m_guiEdit.SetModule(CInstHandle()); }
  Gdiplus::RectF GetClientRectF() override;
  bool IsAutoSaving() override { return m_autoSaveRunning; }
  void SetActionBusy(bool busy) override { m_actionBusy = busy; }
  CInstHandle GetGuiEditModule() override { return m_guiEdit.GetEditedModule(); }
  // Sends the undo stack's modified state to the application's main window (when there is one).
  void NotifyModified(bool modified) override;
  bool RedrawsAfterAction() override { return m_redrawAfterAction; }
  void ArmAutoSave() override { ArmAutoSaveTimer(); }
  bool IsActionBusy() const { return m_actionBusy; }
  // A component changed its own state from its GUI: the new state becomes an undoable edit.
  void RecordStateChange(CInst* inst, CStateData* state);
  CGuiEditor& GetGuiEditor() { return m_guiEdit; }

  // ISchematicWindow
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientCRect() override;
  void RedrawRect(const CRect& rect) override;
  bool IsVisible() override;
  void RepaintView() override { RedrawAll(); }
  void RepaintInstance(CInst* inst) override { RedrawComponent(CInstHandle(inst)); }
  void RepaintInstanceRect(CInst* inst, const CRect& rect) override { RedrawComponentArea(CInstHandle(inst), rect); }
  void TakeFocus() override;
  void CaptureMouse() override;

  // ISchematicControlParent
  unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) override;
  Window* GetWnd() override { return GetWindow(); }

  // IEditorOwner: the in-place rename's end belongs to the commands, which are not built yet.
  void OnEditChanged(const CString&) override {}
  void OnEditFinished(const CString&, const CString&, bool, bool) override {}

  // --- Right button, context menus, drops, selection picture (editor/input) -----------------------
  // Menu templates the application supplies: empty space, component, link, front panel.
  static constexpr UINT kEmptySpaceMenu = 103, kComponentMenu = 104, kLinkMenu = 105, kPanelMenu = 106;
  // The toolbox whose lists fill the empty-space menu (not owned; null: none attached).
  void SetMenuToolbox(IToolboxMenuItems* toolbox) { m_pMenuToolbox = toolbox; }
  bool IsPopupMenuOpen() const { return m_popupMenuOpen; }
  // The menus' selection commands for an application: one undoable step each; false when nothing
  // is selected.
  bool DeleteSelectionFromMenu();
  bool MakeModuleFromMenu();
  // Data dragged over the window (client points); the effect, or whether something was dropped.
  DROPEFFECT OnFilesDragEnter(const SSchematicDropData& data, CPoint client);
  DROPEFFECT OnFilesDragOver(const SSchematicDropData& data, CPoint client);
  void OnFilesDragLeave();
  bool OnFilesDrop(const SSchematicDropData& data, CPoint client);
  bool DropOnSchematic(const SSchematicDropData& data, CPoint client);
  const CInstHandle& GetDropHoverHandle() const { return m_dropHoverHandle; }
  // The selection's picture to the clipboard; the letters held ("C", "X", "D", "F") choose the
  // variant: X or D keep the selection marks, D or F also save the picture among the clippings.
  // Returns the file written (empty: none).
  CString CopySelectionPicture(const CString& lettersHeld, bool ctrlHeld);
  CString CopySelectionPictureFromKeys();
  // Shows or hides the toolbox's section of the selection's kinds (nothing without a toolbox).
  void MatchToolboxToSelection();
  // IDropTarget: data from other windows of the process.
  DROPEFFECT OnDragEnter(Window& window, const DragData& data, UINT keyState, CPoint point) override;
  DROPEFFECT OnDragOver(Window& window, const DragData& data, UINT keyState, CPoint point) override;
  void OnDragLeave(Window& window) override;
  bool OnDrop(Window& window, const DragData& data, DROPEFFECT effect, CPoint point) override;

 private:
  void OnRButtonDown(UINT keyFlags, CPoint point);
  void OnRButtonUp(UINT keyFlags, CPoint point);
  void OnRButtonDblClk(UINT keyFlags, CPoint point);
  void RightPressOnComponent(UINT keyFlags, const CInstHandle& h, const Gdiplus::PointF& p, CPoint client);
  void ShowLinkMenu(CLink* link, CPoint client);
  void ShowEmptySpaceMenu(CPoint client);
  bool LeaveModuleByRightClick();
  void OnFileDragMessage(WPARAM step, const FileDragInfo& info);
  void UpdateDropTarget(const SSchematicDropData& data, const Gdiplus::PointF& schematic);
  IToolboxMenuItems* m_pMenuToolbox = nullptr;
  std::vector<CString> m_dropFiles;
  CInstHandle m_dropHoverHandle;
  bool m_dropHovering = false;

 public:
  // IWindowHandler: the message map.
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  bool PreTranslateMessage(Window& window, const Message& message) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  // Message handlers.
  int OnCreate(Window& window);
  void OnDestroy();
  void OnSize(int cx, int cy);
  void OnSetFocus(Window* old);
  void OnKillFocus();
  void OnMouseLeave();
  void OnMButtonDown();
  bool OnMouseWheel(UINT keyFlags, int delta, CPoint screen);
  void OnHScroll(int code, int position);
  void OnLButtonDown(UINT keyFlags, CPoint point);
  void OnLButtonUp(UINT keyFlags, CPoint point);
  void OnLButtonDblClk(UINT keyFlags, CPoint point);

  // Teardown shared by destruction in every run mode.
  void Teardown();
  static void ForgetAudioOwner(CSynth* engine);
  void ExecuteAction(CAction* action);
  bool StepUndoStack(bool forward);
  CLink* FindLinkAt(const Gdiplus::PointF& schematic) const;
  void PressOnLink(UINT keyFlags, CLink* link, CPoint client);
  void PressOnComponent(UINT keyFlags, const CInstHandle& h, const Gdiplus::PointF& schematic, CPoint client);
  bool RunActionBarCommand(int index);
  // Gestures.
  void AdvanceGesture(CPoint last, CPoint now);
  void BeginPan();
  void EndPan();
  void BeginBand(const Gdiplus::PointF& schematic);
  void EndBand();
  void BeginResize();
  void StartMove(CPoint point);
  Gdiplus::PointF LimitMovePoint(const Gdiplus::PointF& point) const;
  Gdiplus::PointF MoveUnits(CPoint point) const;
  void UpdateMove(CPoint last, CPoint now);
  bool EndMove(CPoint release);
  void StartLinkDrag(const CInstHandle& h, int pin, const Gdiplus::PointF& startPx, CPoint mouse);
  void PickUpLink(const CInstHandle& h, int input, CPoint mouse);
  void UpdateLinkDrag(CPoint now);
  void EndLinkDrag(CPoint at);
  void StartBendPointDrag(CLink* link, CPoint at);
  void UpdateBendPointDrag(CPoint now);
  void EndBendPointDrag();
  void KillTimerIfRunning(UINT_PTR& id, UINT_PTR timer);
  bool PaintDeferred() const;
  void RenderWindowBuffer();
  void ReleaseBuffers();
  // Draws a temporary picture of a client area (clipped to the client) straight onto the window.
  void DrawStraight(const Gdiplus::RectF& area, bool overlays, CInst* component, bool sides);
  void DrawLinkDrag(Gdiplus::Graphics* g);
  void DrawBendPoints(Gdiplus::Graphics* g);
  void DrawBand(Gdiplus::Graphics* g);
  void EndAutoLinkSequence();
  UINT CurrentKeyFlags() const;
  Gdiplus::PointF ToSchematic(CPoint client) const;
  Gdiplus::RectF CandidateArea(const SLinkCandidate& c) const;

  Window* m_hWnd = nullptr;
  std::unique_ptr<CToolTip> m_toolTip;  // made with the window (its owner)
  COffscreenBuffer m_windowBuffer;
  COffscreenBuffer m_contentsBuffer;
  Gdiplus::Graphics* m_windowGraphics = nullptr;  // of m_windowBuffer's bitmap while it has one
  CSchematicView m_view;
  UINT_PTR m_autoSaveTimerId = 0;
  bool m_autoSaveSkip = false;
  bool m_autoSaveOff = false;
  IAutoSaveHandler* m_pAutoSaveHandler = nullptr;
  bool m_hoverRefresh = false;
  UINT_PTR m_panelTimerId = 0;
  bool m_windowBufferStale = false;
  int m_dragMode = DragNone;
  Gdiplus::PointF m_panStartScroll;
  int m_savedDragMode = DragNone;
  Gdiplus::Bitmap* m_pPanSnapshot = nullptr;
  Gdiplus::PointF m_dragGrabOffset;
  HandleList m_draggedHandles;
  Gdiplus::PointF m_moveShown;  // grid units the moved selection is shown away from its start
  Gdiplus::RectF m_moveStartBounds;  // the moved selection's bounds with labels at the start
  bool m_dropFromOutside = false;
  bool m_dragReturned = false;
  Gdiplus::PointF m_linkDragStartPx;
  Gdiplus::PointF m_linkDragStart;
  Gdiplus::PointF m_linkDragEnd;
  bool m_linkDropValid = true;
  CInstHandle m_linkSource;  // the dragged link's source and its pin
  int m_linkSourcePin = -1;
  CLink* m_pPickedLink = nullptr;  // an input's link picked up by the drag
  CLink* m_pEditedLink = nullptr;
  std::vector<Gdiplus::PointF> m_editedLinkOldPoints;
  int m_editedPointIndex = -1;
  HandleList m_selectionBeforeBand;
  Gdiplus::RectF m_bandRect;
  UINT_PTR m_guiEventTimerId = 0;
  CGuiEditor m_guiEdit;  // the front-panel item editor's state, painted by the view
  bool m_redrawAfterAction = false;
  Gdiplus::RectF m_hoverActionRect;
  int m_hoverActionIndex = -1;
  bool m_renameHover = false;
  bool m_linkHovered = false;
  bool m_connectorHover = false;
  CConnectorBase* m_pHoverConnector = nullptr;
  CEditAutoClose m_edit;
  bool m_quickRedrawOff = false;
  UINT_PTR m_crashCheckTimerId = 0;
  CUndoStack m_undoStack;
  CActionRunner m_runner{&m_view, &m_undoStack, this};
  bool m_actionBusy = false;
  bool m_autoSaveRunning = false;
  int m_renameConnectorIndex = -1;
  Window* m_pReturnFocusWnd = nullptr;  // a handle: checked before use
  CPoint m_dragLastPos;
  CPoint m_mousePos;
  CPoint m_prevMousePos;
  bool m_trackingLeave = false;
  bool m_pressPending = false;
  CInstHandle m_captureHandle;
  CInstHandle m_hoverHandle;
  CInstHandle m_renameHandle;
  std::vector<SLinkCandidate> m_autoLinksAccepted;
  std::vector<SLinkCandidate> m_autoLinkCandidates;
  UINT_PTR m_autoLinkTimerId = 0;
  int m_autoLinkBlinkCount = 0;
  std::vector<CAction*> m_deferredLinkActions;
  bool m_autoLinkLive = true;
  bool m_actionButtonArmed = true;
  bool m_ignoreNextDoubleClick = false;
  bool m_forcePaint = false;
  bool m_popupMenuOpen = false;
  bool m_paintDeferred = false;  // a paint came during a gesture: the whole window is painted after it
};
