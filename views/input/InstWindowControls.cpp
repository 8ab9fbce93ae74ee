/*
 * Lets a patch act on the application around it and keeps two older panel types working. Zoom and
 * full screen go to the application host when the editor has one and otherwise to the editor's
 * side as a notification; quitting works only through a host, and focus mode closes the main
 * window. The superseded panel is one class with two layouts, told apart by IsOldPropertiesPanel,
 * in which the same input can have different meanings. It reports its view size through outputs
 * after the base class has updated the panel.
 */
#include "views/input/InstWindowControls.h"

#include "engine/support/AppHost.h"
#include "engine/core/EngineEditor.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/moduletypes/PanelEngine.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/window/WindowMessages.h"
#include "views/base/InstViewBase.h"

// --- Zoom -------------------------------------------------------------------------------------------

CInstExeZoom::CInstExeZoom(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstExeZoom::~CInstExeZoom() = default;

// Level 3 gives 1.0 and level 6 gives 2.0; a level outside 0 to 6 gives 0, which the caller passes
// on like any other factor.
float CInstExeZoom::FactorOfLevel(int level) {
  static const float kFactors[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
  return level >= 0 && level < 7 ? kFactors[level] : 0.0f;
}

void CInstExeZoom::L2R_TriggerId(TriggerId id, int i) {
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  // A new level alone does nothing; it is read when the trigger input fires.
  if (i != ExeZoomPins::In::kTrigger || !editor) return;
  CConnectorIn* levelIn = GetInput(ExeZoomPins::In::kLevel);
  // A missing input counts as level 0, a factor of 0.25.
  const float factor = FactorOfLevel(levelIn ? levelIn->GetInt(id) : 0);
  if (IAppHost* host = editor->GetAppHost()) {
    host->SetZoom(factor);
  } else {
    SendZoomNotification(editor, factor);
  }
}

// --- Full screen ---------------------------------------------------------------------------------------

CInstFullScreen::CInstFullScreen(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstFullScreen::~CInstFullScreen() = default;

// The input index is not looked at, so a trigger on any input toggles.
void CInstFullScreen::L2R_TriggerId(TriggerId, int) {
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  if (!editor) return;
  if (IAppHost* host = editor->GetAppHost()) {
    host->ToggleFullScreen();
  } else if (Window* main = EditorMainWindow(editor)) {
    NMHDR header{nullptr, 0, 0};
    // SendMessage returns only after the message is handled, so the header may live on the stack;
    // a posted message would outlive it.
    main->SendMessage(WM_NOTIFY, kFullScreenNotification, reinterpret_cast<LPARAM>(&header));
  }
}

// --- Quit -------------------------------------------------------------------------------------------------

CInstQuitExe::CInstQuitExe(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstQuitExe::~CInstQuitExe() = default;

void CInstQuitExe::L2R_TriggerId(TriggerId, int) {
  if (IEngineEditor* editor = GetEngineEditor(GetEngine()))
    if (IAppHost* host = editor->GetAppHost()) host->Quit();
}

// --- Focus mode ----------------------------------------------------------------------------------------------

CInstFocusMode::CInstFocusMode(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstFocusMode::~CInstFocusMode() = default;
bool CInstFocusMode::TriggerOnLinkChange(int) { return false; }

void CInstFocusMode::L2R_TriggerId(TriggerId, int i) {
  if (i != WindowActionPins::In::kTrigger || !GetSynth() || !IsFocusModeOn()) return;
  Window* main = AfxGetMainWnd();
  // Posted rather than sent, so the window handles the close after this trigger has returned and
  // not in the middle of it.
  if (Window::IsWindow(main)) main->PostMessage(WM_CLOSE);
}

// --- Superseded panels ---------------------------------------------------------------------------------------

CInstModuleGuiSupersed::CInstModuleGuiSupersed(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstModuleGui(typeId, synth, parent, x, y, true), m_oldTypeId(typeId) {
  if (IsOldPropertiesPanel()) SetBoxSize(20.0f, 8.0f);
}
CInstModuleGuiSupersed::~CInstModuleGuiSupersed() = default;

float CInstModuleGuiSupersed::R2L_GetFloat(TriggerId, int i) {
  const Gdiplus::RectF& view = GetPanelViewRect();
  if (i == PanelSupersedPins::Out::kViewWidth) return view.Width;
  if (i == PanelSupersedPins::Out::kViewHeight) return view.Height;
  return 0.0f;
}

// Each offset is taken over only when its own input triggers; other inputs change nothing here.
void CInstModuleGuiSupersed::L2R_TriggerId(TriggerId id, int i) {
  namespace In = PanelSupersedPins::In;
  CConnectorIn* in = GetInput(i);
  if (!in) return;
  if (i == In::kOffsetX) m_areaPos.X = in->GetFloat(id);
  if (i == In::kOffsetY) m_areaPos.Y = in->GetFloat(id);
}

bool CInstModuleGuiSupersed::IsPropertiesPanel() { return IsOldPropertiesPanel(); }

bool CInstModuleGuiSupersed::PassesMouseMoves() {
  // The properties panel's input 3, the front panel's input 4; the stored default when unlinked.
  CConnectorIn* in = GetInput(IsOldPropertiesPanel() ? PanelSupersedPins::In::kFirstBoolean
                                                      : PanelSupersedPins::In::kSecondBoolean);
  // A link decides over the stored default, even when it delivers false.
  if (in && in->HasLinks()) return in->GetBoolean(NewTriggerId());
  return GetDefaultMouseMoves();
}

// The first boolean input means "no frame" on the front panel, hence the negation, but mouse moves
// on the properties panel, which must return before it is read. A missing input leaves the frame
// on.
bool CInstModuleGuiSupersed::HasFrame() {
  if (IsOldPropertiesPanel()) return true;
  CConnectorIn* frameless = GetInput(PanelSupersedPins::In::kFirstBoolean);
  return !(frameless && frameless->GetBoolean(NewTriggerId()));
}

// Fires width and height only while the engine has these notifications switched on; receivers then
// pull the numbers through R2L_GetFloat.
void CInstModuleGuiSupersed::AnnounceViewSize() {
  IPanelEngine* engine = GetPanelEngine(GetSynth());
  if (!engine || !engine->IsViewAreaNotificationOn()) return;
  for (int out : {PanelSupersedPins::Out::kViewWidth, PanelSupersedPins::Out::kViewHeight})
    if (CConnectorOut* o = GetOutputAt(static_cast<int16_t>(out))) o->Trigger(NewTriggerId());
}

void CInstModuleGuiSupersed::ResizePanel(const Gdiplus::RectF& rect, bool notify) {
  // The base class goes first, so that receivers of the announcement read the new size.
  CInstModuleGui::ResizePanel(rect, notify);
  if (notify) AnnounceViewSize();
}

void CInstModuleGuiSupersed::UpdatePanelArea() {
  CInstModuleGui::UpdatePanelArea();
  // There is no notify flag on this path; the engine's switch alone decides whether the outputs
  // fire.
  AnnounceViewSize();
}
