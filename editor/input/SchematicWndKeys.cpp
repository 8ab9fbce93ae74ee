// The schematic window's keyboard: the key table of the editing application (shortcut letters,
// stepping, navigation, zoom, nudging, deleting), the keys that re-evaluate a link drag, and what
// losing the focus ends. Every key also reaches the engine's PC-keyboard handling, and outside the
// editing application that is all a key does.
#include "editor/window/SchematicWnd.h"
#include "editor/dialogs/TriggerLimitDlg.h"
#include "engine/support/PrimitiveShortcuts.h"
#include "engine/core/RunMode.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/synth/Synth.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/base/AppSettings.h"
#include "theme/controls/ToolTip.h"

namespace {

constexpr UINT kKeyF24 = VK_F1 + 23;
// Bit 14 of the key flags: the key was down before this message (an auto-repeat).
constexpr UINT kKeyWasDown = 0x4000;
// The question asked before the sync ids are cleared (the application's text, ours without one).
constexpr unsigned kClearSyncIdsQuestion = 19244;
constexpr int kKeyGoesOn = 0, kKeyDefaultOnly = 1, kKeyUsedUp = 2;

CString ClearSyncIdsQuestion() {
  const std::string text = LoadResString(kClearSyncIdsQuestion);
  return CString(text.empty() ? "Clear the synchronisation of every module in this schematic?" : text.c_str());
}

}  // namespace

void CSchematicWnd::ReevaluateLinkDrag() {
  if (m_dragMode == DragLink) UpdateLinkDrag(m_mousePos);
}

bool CSchematicWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_toolTip && m_toolTip->IsActive()) {
    m_toolTip->Hide();
    // What the hidden tip uncovered is painted before the key's work.
    WindowSystem::Instance().PaintAll();
  }
  CSynth* engine = m_view.GetEngine();
  const WindowSystem& system = WindowSystem::Instance();
  const bool shift = system.IsKeyDown(VK_SHIFT), ctrl = system.IsKeyDown(VK_CONTROL), alt = system.IsKeyDown(VK_MENU);
  if (IsEditorRunMode() && m_dragMode == DragNone) {
    // A shortcut letter adds its component and is used up by it.
    const bool midiKeys = engine && engine->GetMidiPorts().IsPcKeyboardMidiActive();
    if (key >= 'A' && key <= 'Z' && !shift && !ctrl && !alt && !midiKeys) {
      const int type = GetPrimitiveForShortcutKey(static_cast<int>(key));
      if (type > 0 && AddComponentByKey(type)) return true;
    }
    const int outcome = RunKeyTable(key, shift, ctrl, alt);
    if (outcome == kKeyUsedUp) return true;
    if (outcome == kKeyDefaultOnly) return false;
  } else if (IsEditorRunMode() && m_dragMode == DragLink && (key == VK_CONTROL || key == VK_SHIFT)) {
    ReevaluateLinkDrag();
  }
  if (engine) engine->GetMidiPorts().OnPcKeyDown(static_cast<int>(key), static_cast<int>(repeat), static_cast<int>(flags));
  // Hover feedback follows the modifier keys, once per press rather than per auto-repeat.
  if (!(flags & kKeyWasDown)) RefreshHover();
  return false;
}

int CSchematicWnd::RunKeyTable(UINT key, bool shift, bool ctrl, bool alt) {
  CSynth* engine = m_view.GetEngine();
  const bool midiKeys = engine && engine->GetMidiPorts().IsPcKeyboardMidiActive();
  switch (key) {
    case VK_TAB:
      if (shift)
        GoToPreviousPartner();
      else
        GoToNextPartner();
      return kKeyGoesOn;
    case VK_RETURN:
      if (engine) engine->GetMidiPorts().TogglePcKeyboardMidi();
      RedrawAll();
      return kKeyGoesOn;
    case VK_ESCAPE:
      if (!m_view.GetSelection().empty()) {
        m_view.ClearSelection();
        RedrawAll();
      }
      return kKeyGoesOn;
    case VK_PRIOR:
    case VK_NEXT: {
      // "Pgup Out of Module" swaps the two keys' directions.
      const bool pageUpLeaves = CAppSettings::Instance().m_pgupOutOfModule == 0;
      if ((key == VK_PRIOR) == pageUpLeaves)
        LeaveModule();
      else
        EnterOrForward();
      return kKeyGoesOn;
    }
    case VK_HOME:
      ResetZoomCommand();
      return kKeyGoesOn;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      const CInstHandle panel = m_guiEdit.GetEditedModule();
      if (!panel.IsEmpty() && IsSelectedModuleInPanelEdit(panel) && !m_guiEdit.GetSelection().empty()) {
        // The selected front-panel items move by the item editor's arrow step.
        NudgeGuiSelection(key);
        return kKeyGoesOn;
      }
      if (m_view.GetSelection().empty()) return kKeyDefaultOnly;
      NudgeSelection(key);
      return kKeyGoesOn;
    }
    case VK_DELETE:
      DeleteSelection();
      return kKeyGoesOn;
    case 'C':
    case 'D':
    case 'F':
      // With Shift, the selection picture of the variant the letters held choose.
      if (shift) CopySelectionPictureFromKeys();
      return kKeyGoesOn;
    case 'S':
      if (ctrl && shift && engine &&
          AfxMessageBox(ClearSyncIdsQuestion(), MB_YESNO) == IDYES) {
        const CursorId before = SetCursor(IDC_WAIT);
        engine->ClearModuleSyncIds();
        SetCursor(before);
        RedrawAll();
      }
      return kKeyGoesOn;
    case 'T':
      // Ctrl+Shift+Alt opens the trigger-limit dialog for this window's engine.
      if (ctrl && shift && alt) return RunTriggerLimitDialog(GetEngine(), GetWindow()), kKeyUsedUp;
      // Ctrl+Shift shows the toolbox's match for the selection (nothing without a toolbox).
      if (ctrl && shift && !alt) MatchToolboxToSelection();
      return kKeyGoesOn;
    case 'X':
      if (shift) {
        CopySelectionPictureFromKeys();
      } else {
        m_guiEdit.SetHidden(!m_guiEdit.IsHidden());
        RedrawSelectionArea();
      }
      return kKeyGoesOn;
    case VK_ADD:
    case VK_OEM_PLUS:
      ZoomIn();
      return kKeyGoesOn;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      ZoomOut();
      return kKeyGoesOn;
    default:
      break;
  }
  if (key >= '1' && key <= ':' && !midiKeys) {
    if (m_view.GoToHistoryEntry(static_cast<int>(key) - '1')) RedrawAll();
  } else if (key >= VK_F1 && key <= kKeyF24) {
    if (shift) {
      m_view.SetBookmark(static_cast<int>(key));
    } else {
      m_view.GoToBookmark(static_cast<int>(key));
      RedrawAll();
    }
  }
  return kKeyGoesOn;
}

bool CSchematicWnd::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  m_redrawAfterAction = false;
  if ((key == VK_CONTROL || key == VK_SHIFT) && m_dragMode == DragLink) ReevaluateLinkDrag();
  if (CSynth* engine = m_view.GetEngine())
    engine->GetMidiPorts().OnPcKeyUp(static_cast<int>(key), static_cast<int>(repeat), static_cast<int>(flags));
  RefreshHover();
  return false;
}

// Losing the focus ends what needs it: the component holding the mouse hears the capture end, a
// pan stops, the automatic links go unless an action-bar button is pressed, and the hovers end.
void CSchematicWnd::OnKillFocus() {
  if (!m_captureHandle.IsEmpty()) {
    const CInstHandle held = m_captureHandle;
    m_captureHandle = CInstHandle();
    held.SendCaptureEnd(ToSchematic(m_mousePos), m_view.GetGridSize());
    if (m_paintDeferred && Window::IsWindow(m_hWnd)) m_hWnd->Invalidate();
  }
  EndPan();
  if (m_hoverActionIndex == -1) EndAutoLinkSequence();
  m_draggedHandles.clear();
  m_linkHovered = false;
  m_linkHoverState.phase = 0.0f;
  EndConnectorHover();
  m_pressPending = false;
  m_forcePaint = true;
}
