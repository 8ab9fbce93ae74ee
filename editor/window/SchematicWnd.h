#pragma once
// CSchematicWnd: the editor window that shows one engine's shown module (its components and links,
// or a front panel) and edits it. It owns the mouse gesture in progress, the undo stack, the view,
// two back buffers and its timers; it is the view's window and the engine's schematic window.
// Outside the editing application (run mode 0) it is a run-time view in which only the
// components' own GUI receives the mouse.
#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "editor/dialogs/IOModifierWnd.h"  // the connector-list popup it opens
#include "editor/handle/InstHandle.h"
#include "editor/handle/LinkHandle.h"
#include "editor/guiedit/GuiEditor.h"
#include "editor/undo/ActionRunner.h"
#include "editor/undo/UndoStack.h"
#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "editor/window/SchematicDropTarget.h"  // the drag-over cache in front of its drop handlers
#include "engine/moduletypes/SchematicConnectorCommands.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/transfer/DragDrop.h"
#include "platform/ui/window/Window.h"
#include "theme/controls/EditAutoClose.h"
#include "theme/drawing/OffscreenBuffer.h"

class CAction;
class CConnectorBase;
class IToolboxMenuItems;
struct SSchematicDropData;
struct FileDragInfo;
class CLink;
class Menu;
class CSynth;
class CToolTip;
class CToolbox;
class CGOToolboxItem;
class CDragImage;
class CModule;
class CPooledBitmap;
class CInstBitmapFile;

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
                      public ISchematicConnectorCommands,
                      public IEditorOwner,
                      public IConnectorPopupOwner {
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

  // Creates the window ("Window name", a child of parent; a top-level window without one, inside
  // nativeParent, a window of the window system, when given) at rect. A window that exists already
  // is destroyed first and made anew in the new parent; the object, its undo stack and its view
  // stay.
  bool Create(Window* parent, const CRect& rect, uintptr_t nativeParent = 0, bool visible = true);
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
  // The plug-in's editor closed: the window's timers rest (the hover and idle timer stops, the GUI
  // event timer stops once no GUI event waits, and a GUI event posted meanwhile starts it again).
  void RestTimers();
  // The editor opened: both timers run again.
  void WakeTimers();
  // Any thread: a GUI event was posted to the engine.
  void OnGuiEventPosted() override;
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

  // --- Module files (SchematicWndModuleFile.cpp) -------------------------------------------------
  // The module of a module file (".dav", or ".rmo" in any case) placed at a point in schematic
  // pixels of module (null: the shown module); empty when the file gives no module. Not yet an
  // edit: DropHandles enters it.
  CInstHandle AddModuleFileAt(const Gdiplus::PointF& position, const CString& path, CInstCustom* module);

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

  // --- Pan, band selection and resize (editor/input/PanBandResize.cpp) --------------------------
  // A pan starts with a left press while left Alt is held; the left and right releases, key-ups
  // and the loss of the focus end it (EndPan does nothing else when no pan runs).
  void BeginPan();
  void PanTo(CPoint p);
  void EndPan();
  void BuildPanSnapshot();
  // The window painted from the snapshot; client: the client rectangle.
  void DrawPanSnapshot(Gdiplus::Graphics* g, const Gdiplus::RectF& client);
  const Gdiplus::Bitmap* GetPanSnapshot() const { return m_pPanSnapshot; }
  void BeginBand();
  void UpdateBand(CPoint p);
  void EndBand();
  void DrawBand(Gdiplus::Graphics* g);
  // Schematic pixels; the width is negative for a band drawn leftwards.
  const Gdiplus::RectF& GetBandRect() const { return m_bandRect; }
  void BeginResize();
  void ResizeStep(CPoint previous, CPoint now);
  void EndResize();

  // --- Front-panel gestures (editor/input/PanelGestures.cpp) ------------------------------------
  // A left press or double-click on a selected module whose panel is in editing; false: not taken.
  bool OnGuiPress(const CInstHandle& h, CPoint client);
  bool OnGuiDoubleClick(const CInstHandle& h, CPoint client);
  // Selects the item under a right press on the panel (the context menu belongs to the right button).
  bool OnGuiRightPress(const CInstHandle& h, CPoint client);
  void UpdateGuiGesture(CPoint now, CPoint previous);
  void EndGuiGesture(CPoint at);
  // An arrow key while panel items are selected.
  void NudgeGuiSelection(UINT key);
  void ToggleGuiItemEdge(int side);
  void ToggleMeasurementUnits();
  void DrawGuiBand(Gdiplus::Graphics* g);
  CInstHandle GetEditedPanelHandle() const { return m_guiEdit.GetShownModule(); }
  CInstHandle GetEditedModuleHandle() const { return m_guiEdit.GetEditedModule(); }
  // For the pointer feedback: a corner resize of an item is diagonal; the panel edge's cursor.
  bool IsDiagonalResizeCorner() const { return m_guiItemResizeEdge == 1 || m_guiItemResizeEdge == 8; }
  int GetPanelResizeCursorId() const { return m_panelResizeEdge == 1 || m_panelResizeEdge == 4 ? 5022 : 5023; }
  int GetGuiItemResizeEdge() const { return m_guiItemResizeEdge; }
  int GetPanelResizeEdge() const { return m_panelResizeEdge; }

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
  void ProcessPendingNotifications() override;
  void CaptureMouse() override;

  // ISchematicConnectorCommands: components' faces grow and shrink their connectors
  // (SchematicWndFaceCommands.cpp).
  void DoConnectorCommand(CInst* inst, int index, const CString& command) override;

  // ISchematicControlParent
  unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) override;
  Window* GetWnd() override { return GetWindow(); }

  // IEditorOwner: the in-place rename reports its end (SchematicWndRename.cpp).
  void OnEditChanged(const CString&) override {}
  void OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) override;

  // --- In-place rename, selection commands and keys (SchematicWndRename.cpp,
  // SchematicWndSelection.cpp, editor/input/SchematicWndKeys.cpp) --------------------------------
  // Opens the in-place edit over the label of m_renameHandle, or over the name of its connector
  // m_renameConnectorIndex; nothing while an edit is open or without a component to rename.
  void StartRename();
  void RenameSelected();
  // Ends a rename with the edit's final text: an action when the text changed, then with Tab the
  // next connector or component (Shift: the previous one) is renamed.
  void FinishRename(const CString& newText, bool tab, bool refreshHover);
  CEditAutoClose& GetRenameEdit() { return m_edit; }
  const CInstHandle& GetRenameHandle() const { return m_renameHandle; }
  int GetRenameConnectorIndex() const { return m_renameConnectorIndex; }
  // The action-bar commands but "Link Selected", by kind; the answer asks for a repaint.
  bool RunSelectionAction(int kind);
  bool EnterSelectedModule();
  void MakeModule();
  void EnableProperty();
  void ToggleAutoFrontPanel();
  void ToggleMinimize();
  void ToggleShowInParent();
  void GoToNextPartner();
  void GoToPreviousPartner();
  // Adds a primitive of the type below the single selected component, else at the mouse; false
  // when the module refuses the type or nothing was made.
  bool AddComponentByKey(int typeId);
  // Sizes a module to a picture's pixel size (at most 64 x 43 grid units of picture); false
  // without a picture.
  bool FitModuleToPicture(const CInstHandle& module, Gdiplus::Bitmap* picture);
  void RefreshToolboxItems();
  void ClearSelectionAndFollow();
  bool IsSelectedModuleInPanelEdit(const CInstHandle& h) const;
  void DeleteSelection();
  // The single selected module exported as a program (true) or a plug-in (false).
  void ExportSelectedModule(bool program);
  void ToggleSelectionPanelEditing();
  bool LeaveModule();
  void EnterOrForward();
  // The key handlers: false lets the default processing run.
  bool OnKeyDown(UINT key, UINT repeat, UINT flags);
  bool OnKeyUp(UINT key, UINT repeat, UINT flags);

  // --- Link hover and connector readouts (editor/input) ---------------------------------------
  // The hovered link: its marker (the link's point nearest the mouse, schematic pixels), the unit
  // normal there, and the seconds since the hover began.
  struct SLinkHoverState {
    CLink* link = nullptr;  // not owned; may outlive the hover for the link menu's commands
    float phase = 0.0f;
    Gdiplus::PointF marker;
    Gdiplus::PointF normal;
  };
  // The link menu's item states for the hovered link and the bend point under m_mousePos.
  struct SLinkMenuStates {
    bool insertEnabled = false, removeEnabled = false, removeAllEnabled = false;
    bool straightEnabled = false, straightChecked = false;
  };
  void UpdateLinkHover(CPoint client);
  void DrawLinkHover(Gdiplus::Graphics* g);
  CRect GetLinkHoverRect() const;
  Gdiplus::RectF GetLinkReadoutRect() const;
  CRect TickLinkHover();
  void EndLinkHover();
  // Deletes the hovered link (or the one hovered last) as an edit; false when none was deleted.
  bool DeleteHoveredLink();
  // The link menu's commands 17013 to 17017; false for any other id.
  bool RunLinkCommand(UINT id);
  bool IsLinkHovered() const { return m_linkHovered; }
  // The link the menu acts on: the hovered one, or the one hovered last (null: none left).
  CLink* GetHoveredLink() const;
  const SLinkHoverState& GetLinkHoverState() const { return m_linkHoverState; }
  SLinkMenuStates GetLinkMenuStates() const;
  void UpdateConnectorHover(UINT keyFlags, CPoint client);
  void StartConnectorHover(CConnectorBase* connector);
  void EndConnectorHover();
  CRect TickConnectorHover();
  Gdiplus::RectF GetConnectorRingRect() const;
  Gdiplus::RectF GetConnectorReadoutRect() const;
  CRect GetConnectorHoverRect() const;
  void DrawConnectorHover(Gdiplus::Graphics* g);
  void DrawValueReadout(Gdiplus::Graphics* g, float opacity);
  bool IsConnectorHovered() const { return m_connectorHover; }
  bool IsConnectorRingShown() const { return m_connectorHoverAlt; }
  CConnectorBase* GetHoverConnector() const { return m_connectorHover ? m_pHoverConnector : nullptr; }
  float GetConnectorHoverPhase() const { return m_connectorHoverPhase; }

 private:
  void OnInsertBendPoint();
  void OnToggleStraightLink();
  void OnRemoveBendPoint();
  void OnRemoveAllBendPoints();
  void FinishLinkCommand();
  bool IsShownLink(const CLink* link) const;
  bool IsShownConnector(const CConnectorBase* connector) const;
  SLinkHoverState m_linkHoverState;
  bool m_connectorHoverAlt = false;
  float m_connectorHoverPhase = 0.0f;

 public:
  // --- Pointer feedback and editor notices (bodies in editor/input/PointerFeedback.cpp and
  // EditorNotifications.cpp): cursor, hint and tooltip after every move, the hover trackers they
  // read, the link-drop preview, file drags over components, and the WM_NOTIFY traffic.
  void UpdatePointerFeedback(CPoint client);
  // The hovers and the pointer feedback worked out again where the pointer is (after a menu command).
  void RefreshPointerFeedback();
  void UpdateActionBarHover(UINT keyFlags, CPoint client);
  void UpdateRenameHover(UINT keyFlags, CPoint client);
  void ForwardGuiHover(UINT keyFlags, CPoint client);
  void UpdateLinkDropPreview();
  void DrawLinkDropPreview(Gdiplus::Graphics* g);
  // Where the link-drop preview's picture lies with the drag's end at a client point (empty without one).
  Gdiplus::RectF LinkDropPreviewRect(const Gdiplus::PointF& end) const;
  // A file drag over the window (schematic pixels); null files: the drag carries no file list.
  void UpdateFileDragTarget(const std::vector<CString>* files, const Gdiplus::PointF& schematic);
  bool IsOverToolboxItems(CPoint client) const;
  // Sends the hint (WM_NOTIFY 99002) to the application's main window, when there is one.
  void SendHint(const CString& text, const CString& caption);
  // WM_NOTIFY 99000, 99001 and 99003; false for any other id.
  bool OnNotify(WPARAM id, LPARAM record, LRESULT* result);
  CursorId GetFeedbackCursor() const { return m_feedbackCursor; }
  const CString& GetHintText() const { return m_hintText; }
  const CString& GetHintCaption() const { return m_hintCaption; }
  const CString& GetToolTipText() const { return m_toolTipText; }
  const Gdiplus::RectF& GetToolTipRect() const { return m_toolTipRect; }
  bool IsRenameHovered() const { return m_renameHover; }
  int GetHoverActionIndex() const { return m_hoverActionIndex; }
  bool HasLinkDropPreview() const { return m_showLinkDragImage && m_pLinkDragImage; }
  const CInstHandle& GetDropHoverHandle() const { return m_dropHoverHandle; }

  // --- Right button, context menus, drops, selection picture (editor/input) -----------------------
  // Menu templates the application supplies: empty space, component, link, front panel.
  static constexpr UINT kEmptySpaceMenu = 103, kComponentMenu = 104, kLinkMenu = 105, kPanelMenu = 106;
  // The toolbox whose lists fill the empty-space menu (not owned; null: none attached).
  void SetMenuToolbox(IToolboxMenuItems* toolbox) { m_pMenuToolbox = toolbox; }
  bool IsPopupMenuOpen() const { return m_popupMenuOpen; }
  // Data dragged over the window (client points); the effect, or whether something was dropped.
  DROPEFFECT OnFilesDragEnter(const SSchematicDropData& data, CPoint client);
  DROPEFFECT OnFilesDragOver(const SSchematicDropData& data, CPoint client);
  void OnFilesDragLeave();
  bool OnFilesDrop(const SSchematicDropData& data, CPoint client);
  bool DropOnSchematic(const SSchematicDropData& data, CPoint client);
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
  // The drop target registered for the window: the drag-over cache in front of the handlers above,
  // which drags from other programs (WM_FILEDRAG) take too.
  CSchematicDropTarget& GetDropTarget() { return m_dropTarget; }

 private:
  void OnRButtonDown(UINT keyFlags, CPoint point);
  void OnRButtonUp(UINT keyFlags, CPoint point);
  void OnRButtonDblClk(UINT keyFlags, CPoint point);
  void RightPressOnComponent(UINT keyFlags, const CInstHandle& h, const Gdiplus::PointF& p, CPoint client);
  void ShowLinkMenu(CLink* link, CPoint client);
  void ShowEmptySpaceMenu(CPoint client);
  void ShowPanelMenu(CPoint client);
  void UpdateDropTarget(const SSchematicDropData& data, const Gdiplus::PointF& schematic);
  // The toolbox's "Bitmap" module at a point, its first picture component given a picture by
  // setPicture (null: none); dropped when the module fits the picture, else taken out again.
  bool DropPictureModule(const Gdiplus::PointF& at, const std::function<CPooledBitmap*(CInstBitmapFile*)>& setPicture);
  IToolboxMenuItems* m_pMenuToolbox = nullptr;
  std::vector<CString> m_dropFiles;
  CInstHandle m_dropHoverHandle;
  bool m_dropHovering = false;
  CSchematicDropTarget m_dropTarget{*this};  // drops: the drag-over cache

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
  // The key table of the editing application: 0 the key goes on to the engine, 1 only the default
  // processing follows, 2 the key is used up.
  int RunKeyTable(UINT key, bool shift, bool ctrl, bool alt);
  void ReevaluateLinkDrag();
  // Gestures.
  void AdvanceGesture(CPoint last, CPoint now);
  void StartMove(CPoint point);
  Gdiplus::PointF LimitMovePoint(const Gdiplus::PointF& point) const;
  Gdiplus::PointF MoveUnits(CPoint point) const;
  void UpdateMove(CPoint last, CPoint now);
  // Puts the moved selection back where the move began (once until it moves again).
  void ReturnSelectionToStart();
  // The picture of the moved modules that follows the pointer over the toolbox, made once a move.
  void ShowMoveDragImage(CPoint client);
  bool EndMove(CPoint release);
  void StartLinkDrag(const CInstHandle& h, int pin, const Gdiplus::PointF& startPx, CPoint mouse);
  void PickUpLink(const CInstHandle& h, int input, CPoint mouse);
  void UpdateLinkDrag(CPoint now);
  void EndLinkDrag(CPoint at);
  void StartBendPointDrag(CLink* link, CPoint at);
  void UpdateBendPointDrag(CPoint now);
  void EndBendPointDrag();
  void KillTimerIfRunning(UINT_PTR& id, UINT_PTR timer);
  // While the timers rest: stops the GUI event timer unless GUI events wait.
  void SleepGuiTimerWhenIdle();
  bool PaintDeferred() const;
  void RenderWindowBuffer();
  void ReleaseBuffers();
  // The contents picture is missing or out of date.
  bool NeedsContents() const;
  // Draws a temporary picture of a client area (clipped to the client) straight onto the window.
  void DrawStraight(const Gdiplus::RectF& area, bool overlays, CInst* component, bool sides);
  void DrawLinkDrag(Gdiplus::Graphics* g);
  void DrawBendPoints(Gdiplus::Graphics* g);
  void EndAutoLinkSequence();
  UINT CurrentKeyFlags() const;
  Gdiplus::PointF ToSchematic(CPoint client) const;
  Gdiplus::RectF CandidateArea(const SLinkCandidate& c) const;

  Window* m_hWnd = nullptr;
  std::unique_ptr<CToolTip> m_toolTip;  // made with the window (its owner)
  COffscreenBuffer m_windowBuffer;
  COffscreenBuffer m_contentsBuffer;
  bool m_contentsStale = false;  // the contents picture is drawn again at its next use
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
  std::unique_ptr<Gdiplus::Bitmap> m_dragPicture;  // the moved modules, drawn for the drag picture
  std::unique_ptr<CDragImage> m_pDragImage;        // while the selection is over the toolbox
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
  bool m_timersResting = false;  // UI thread: RestTimers was called, WakeTimers not since
  // The GUI event timer rests: the next GUI event posted asks the UI thread to start it.
  std::atomic<bool> m_guiTimerAsleep{false};
  // This window while it lives, for work posted to the UI thread (cleared there at destruction).
  std::shared_ptr<CSchematicWnd*> m_self = std::make_shared<CSchematicWnd*>(this);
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
  // Pointer feedback: the cursor, hint and tooltip last chosen, the link-drop preview, file drags.
  CursorId m_feedbackCursor = IDC_ARROW;
  CString m_hintText, m_hintCaption, m_toolTipText;
  Gdiplus::RectF m_toolTipRect;
  std::unique_ptr<Gdiplus::Bitmap> m_pLinkDragImage;
  bool m_showLinkDragImage = false;
  bool m_linkDragShift = false;

  // Pan, band and resize: the resized component's grid rectangle when the resize began; client
  // areas repainted with their edges rounded to whole pixels (several in one drawing pass).
  SIntRect m_resizeStartRect{};
  void RedrawRounded(const Gdiplus::RectF& area);
  void RedrawAreas(const std::vector<Gdiplus::RectF>& areas);
  // Front-panel gestures: the moved items' rectangle at the start and now (panel pixels) and the
  // grab point in it; the resized item, its area (grid units) and its client rectangle at the
  // start; the panel resize's start, edge and area; the band's start (client) and rectangle
  // (schematic pixels, signed) and the item selection it started from.
  bool StartGuiGesture(const CInstHandle& h);
  void StartGuiMove(CPoint client);
  void UpdateGuiMove(CPoint now);
  void EndGuiMove();
  void StartGuiResize(int corner);
  Gdiplus::RectF ResizedGuiArea(CPoint client);
  void UpdateGuiResize(CPoint now);
  void EndGuiResize(CPoint at);
  void StartPanelResize(int edge, CPoint client);
  Gdiplus::RectF ResizedPanelArea(CPoint client);
  void UpdatePanelResize(CPoint now);
  void EndPanelResize(CPoint at);
  void StartGuiBand(CPoint client);
  void SelectGuiBand();
  void UpdateGuiBand(CPoint now);
  void EndGuiBand();
  void RedrawGuiArea(const Gdiplus::RectF& area);
  Gdiplus::RectF m_guiMoveStartRect;
  Gdiplus::RectF m_guiMoveRect;
  Gdiplus::PointF m_guiMoveGrab;
  int m_guiItemResizeEdge = 0;
  SGuiItemRef m_resizedGuiItem;
  Gdiplus::RectF m_guiItemOrigArea;
  Gdiplus::RectF m_guiItemOrigWindowRect;
  CPoint m_panelResizeStart;
  int m_panelResizeEdge = 0;
  Gdiplus::RectF m_panelResizeOrigArea;
  CPoint m_guiBandStart;
  Gdiplus::RectF m_guiBand;
  std::vector<SGuiItemRef> m_guiSelectionBeforeBand;

  // The move dispatch's last point, per window: the editors of several plug-in instances share
  // the process, and one window's last point must not swallow another's first move.
  CPoint m_lastDispatchPos{INT_MIN, INT_MIN};

 public:
  // --- The attached toolbox (editor/toolbox/SchematicWndToolbox.cpp) ----------------------------
  // Attaches a toolbox (null: none), mutually with CToolbox::SetSchematicWnd; the destructor
  // detaches it. The toolbox's recent and favourite items also fill the empty-space menu.
  void SetToolbox(CToolbox* toolbox);
  CToolbox* GetToolbox() const { return m_pToolbox; }
  // The selection changed or the window gained the focus: the toolbox shows the selection's items
  // (or none) and repaints its list.
  void ShowSelectionInToolbox();
  // True while the keyboard focus is on the toolbox's window or one of its controls.
  bool ToolboxHasFocus() const;
  // "Add to Toolbox" on the selection; false without a toolbox.
  bool AddSelectionToToolbox();
  // Toolbox items dropped at a point in schematic pixels of the shown module: one undoable drop,
  // the placed components selected; each primitive placed becomes the first recent item.
  bool DropToolboxItems(const std::vector<CGOToolboxItem*>& items, const Gdiplus::PointF& position);
  // The system module of a creation id (-9 "Trigger Counter", -16 "Display Window", -5 "Poly
  // Readout", -6 and -39 "Mono Readout") from the toolbox, placed one grid step right and up;
  // empty without a toolbox or that module. Not yet an edit.
  CInstHandle CreateToolboxModuleAt(const Gdiplus::PointF& position, int creationId, CInstCustom* module);
  // The module of the toolbox's system module item of that name; null without a toolbox or item.
  CModule* FindToolboxSystemModule(const CString& name) const;
  // The view's notice: the toolbox follows the selection once the input in hand is done (one
  // posted message however many components changed).
  void OnSelectionChanged() override;
  static constexpr UINT kToolboxSelectionMessage = WM_USER + 0x51;

 private:
  CToolbox* m_pToolbox = nullptr;
  bool m_toolboxSelectionPending = false;
};
