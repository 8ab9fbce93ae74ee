// The commands on the selection that the action bar, the keys and the double-click share: delete,
// make a module, the panel switches, entering and leaving modules, stepping through partners, a
// component added by its shortcut letter, and fitting a picture module to its picture. Commands
// that edit run one action and repaint; all of them act only in the editing application.
#include <algorithm>

#include "editor/undo/ComponentActions.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/Inst.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/dialogs/MessageBox.h"

using Gdiplus::PointF;

namespace {

// The command the action bar's "Focus Mode" sends to the application's main window.
constexpr UINT kFocusModeCommand = 17074;

// Where a new component goes below the selected one: two grid units in below a module, flush with
// the left edge below a module or wireless input, one grid unit in below anything else.
float KeyPlacementIndent(int typeId, float g) {
  if (typeId == 1) return 2.0f * g;
  if (typeId == 138 || typeId == 402) return 0.0f;
  return g;
}

}  // namespace

bool CSchematicWnd::RunSelectionAction(int kind) {
  switch (kind) {
    case SA_Delete: DeleteSelection(); return true;
    case SA_SetName:
      RedrawAll();
      RenameSelected();
      return false;  // the rename has repainted what it needs
    case SA_MoveIntoModule: EnterSelectedModule(); return true;
    case SA_MakeModule: MakeModule(); return true;
    case SA_AddToToolbox: AddSelectionToToolbox(); return true;
    case SA_EnableProperty: EnableProperty(); return true;
    case SA_ToggleFrontPanel: ToggleAutoFrontPanel(); return true;
    case SA_ToggleMinimize: ToggleMinimize(); return true;
    case SA_ToggleShowInParent: ToggleShowInParent(); return true;
    case SA_ToggleEditPanel: ToggleSelectionPanelEditing(); return true;
    case SA_CreateVst: ExportSelectedModule(false); return true;
    case SA_CreateStandalone: ExportSelectedModule(true); return true;
    case SA_FocusMode:
      if (Window* main = AfxGetMainWnd(); Window::IsWindow(main)) main->SendMessage(WM_COMMAND, kFocusModeCommand, 0);
      return true;
    default: return true;
  }
}

// --- Panels ------------------------------------------------------------------------------------

void CSchematicWnd::ToggleAutoFrontPanel() {
  if (!IsEditorRunMode() || m_view.GetSelection().size() != 1) return;
  const CInstHandle h = m_view.GetSelection().front();
  const bool on = h.IsAutoFrontPanelOn();
  ExecuteAction(new CActionToggleAutoMGUI(&m_view, h, on, !on));
  RedrawAll();
}

void CSchematicWnd::EnableProperty() {
  if (!IsEditorRunMode() || m_view.GetSelection().size() != 1) return;
  const CInstHandle h = m_view.GetSelection().front();
  if (h.IsModule()) {
    const bool on = h.IsAutoPropertiesOn();
    ExecuteAction(new CActionToggleAutoPGUI(&m_view, h, on, !on));
  } else {
    ExecuteAction(new CActionMakeProperty(&m_view, h));
  }
  RedrawAll();
}

void CSchematicWnd::MakeModule() {
  if (!IsEditorRunMode() || m_view.GetSelection().empty()) return;
  if (CSchematicView::MakeModuleNestsTooDeep(m_view.GetSelection())) {
    AfxMessageBox(kModuleNestingText, MB_OK | MB_ICONWARNING);
    return;
  }
  ExecuteAction(new CActionMakeModule(&m_view));
  RedrawAll();
}

void CSchematicWnd::ToggleMinimize() {
  if (!IsEditorRunMode() || m_view.GetSelection().empty()) return;
  const CInstHandle first = m_view.GetSelection().front();
  if (!first.HasFrontPanels() || m_view.IsSingleSelectionShowingProperties()) return;
  RedrawAll();
  first.ShowFrontPanel();
}

void CSchematicWnd::ToggleShowInParent() {
  if (!IsEditorRunMode()) return;
  m_view.ToggleSelectionShowInParent();
  RedrawSelectionArea();
}

void CSchematicWnd::ToggleSelectionPanelEditing() {
  if (!IsEditorRunMode()) return;
  m_view.ToggleSelectionPanelEdit();
  RedrawSelectionArea();
}

bool CSchematicWnd::IsSelectedModuleInPanelEdit(const CInstHandle& h) const {
  return h.IsModule() && !h.IsPanelLocked() && m_view.IsSelected(h);
}

bool CSchematicWnd::FitModuleToPicture(const CInstHandle& module, Gdiplus::Bitmap* picture) {
  if (!picture || module.IsEmpty()) return false;
  // Grid units at 8 pixels each, kept within 64 x 43 at the picture's proportions.
  float w = static_cast<float>(picture->GetWidth()) / 8.0f;
  float h = static_cast<float>(picture->GetHeight()) / 8.0f;
  if (w <= 0.0f || h <= 0.0f) return false;
  const float r = w / h;
  if (w > 64.0f) {
    w = 64.0f;
    h = 64.0f / r;
  }
  if (h > 43.0f) {
    h = 43.0f;
    w = r * 43.0f;
  }
  module.inst->SetSize(Gdiplus::SizeF(w + 6.0f, h + 2.0f));
  return true;
}

void CSchematicWnd::ClearSelectionAndFollow() {
  m_view.ClearSelection(true);
  m_view.ClearFollowState();
}

// --- Deleting and exporting ---------------------------------------------------------------------

void CSchematicWnd::DeleteSelection() {
  // Nothing to take out would only leave an empty step on the undo stack.
  if (!IsEditorRunMode()) return;
  auto* action = new CActionDeleteSelected(&m_view);
  if (action->GetHandles().empty()) {
    delete action;
    return;
  }
  ExecuteAction(action);
  m_linkHovered = false;
  m_connectorHover = false;
  m_pHoverConnector = nullptr;
  RedrawAll();
  RefreshToolboxItems();
}

// A single selected module's plug-in or program export: its dialog, then the file written.
void CSchematicWnd::ExportSelectedModule(bool program) {
  if (!IsEditorRunMode() || m_view.GetSelection().size() != 1) return;
  auto* module = dynamic_cast<CInstCustom*>(m_view.GetSelection().front().inst);
  if (!module) return;
  if (program)
    module->ExportExecutable(GetWindow());
  else
    module->ExportVstPlugin(GetWindow());
}

// --- Modules -------------------------------------------------------------------------------------

bool CSchematicWnd::EnterSelectedModule() {
  if (!IsEditorRunMode() || m_view.GetSelection().size() != 1) return false;
  const CInstHandle h = m_view.GetSelection().front();
  if (!h.IsModule() || !m_view.OpenModule(h)) return false;
  RedrawAll();
  RefreshToolboxItems();
  return true;
}

bool CSchematicWnd::LeaveModule() {
  if (!IsEditorRunMode()) return false;
  const bool moved = m_view.GoToParentModule();
  RedrawAll();
  RefreshHover();
  RefreshToolboxItems();
  return moved;
}

void CSchematicWnd::EnterOrForward() {
  if (!IsEditorRunMode()) return;
  if (EnterSelectedModule()) return;
  const int next = m_view.GetHistoryIndex() + 1;
  if (next >= static_cast<int>(m_view.GetHistory().size())) return;
  m_view.GoForward();
  RedrawAll();
  RefreshToolboxItems();
}

// --- Partners and shortcut letters ---------------------------------------------------------------

void CSchematicWnd::GoToNextPartner() {
  if (!IsEditorRunMode()) return;
  const HandleList& selection = m_view.GetSelection();
  if (m_view.IsFollowingWireless()) {
    m_view.GoToNextWirelessPartner(CInstHandle());
    RedrawAll();
  } else if (selection.size() == 1 && selection.front().IsWireless()) {
    m_view.GoToNextWirelessPartner(selection.front());
    RedrawAll();
  } else {
    m_view.GoToNextEditBoxOrCopy(CInstHandle());
  }
}

void CSchematicWnd::GoToPreviousPartner() {
  if (!IsEditorRunMode()) return;
  const HandleList& selection = m_view.GetSelection();
  if (m_view.IsFollowingWireless()) {
    m_view.GoToPreviousWirelessPartner(CInstHandle());
    RedrawAll();
  } else if (selection.size() == 1 && selection.front().IsWireless()) {
    m_view.GoToPreviousWirelessPartner(selection.front());
    RedrawAll();
  } else {
    m_view.GoToPreviousEditBoxOrCopy(CInstHandle());
  }
}

bool CSchematicWnd::AddComponentByKey(int typeId) {
  if (!IsEditorRunMode() || typeId <= 0 || typeId > 0x7FFF) return false;
  if (!m_view.IsPrimitiveAllowed(static_cast<int16_t>(typeId))) return false;
  const float g = m_view.GetGridSize();
  PointF at;
  if (m_view.GetSelection().size() == 1) {
    const CInstHandle& below = m_view.GetSelection().front();
    const Gdiplus::RectF r = below.GetScaledRect(g);
    at = PointF(r.X + KeyPlacementIndent(below.GetTypeId(), g), r.Y + r.Height + g);
  } else {
    at = ToSchematic(m_mousePos);
  }
  const CInstHandle h = CreateComponentAt(at, typeId, nullptr);
  if (h.IsEmpty()) return false;
  DropHandles({h});
  return true;
}
