// The window's commands that add components and change connectors: each builds one action and
// executes it.
#include <string>

#include "editor/handle/TypeIds.h"
#include "editor/undo/ConnectorActions.h"
#include "editor/undo/ConnectorTypeChange.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/Inst.h"

using Gdiplus::PointF;

namespace {

// Components placed at the point itself rather than two grid units above it.
bool PlacedAtThePoint(int typeId) {
  return typeId == 11 || typeId == 29 || typeId == 88 || typeId == 236 || typeId == 406;
}

}  // namespace

int CSchematicWnd::CreationIdForDataType(int dataType) {
  switch (dataType) {
    case 1: return 88;    // String
    case 2: return 11;    // Float
    case 3: return 29;    // Int
    case 5: return -5;    // Poly
    case 6: return -6;    // Mono
    case 7: return -7;    // View
    case 8: return 130;   // Area
    case 9: return -9;    // Trigger
    case 15: return 406;  // Boolean
    case 16: return -16;  // Bitmap
    case 23:              // FloatArray
    case 24:              // IntArray
    case 33: return 236;  // StringArray
    case 39: return -39;  // Stream
    case 51: return -51;  // Value
    default: return 0;
  }
}

void CSchematicWnd::DoConnectorCommand(const CInstHandle& h, int pin, const CString& command) {
  const std::string text(command.GetString());
  const bool grouped = text.find('$') != std::string::npos;
  CAction* action = nullptr;
  if (text.find("*Delete") != std::string::npos) {
    action = new CActionDeleteConnector(&m_view, h, pin);
  } else if (text.find("*Add") != std::string::npos) {
    action = new CActionAddConnector(&m_view, h, pin);
  } else if (text == "*Name") {
    // An open edit keeps renaming what it was opened for.
    if (m_edit.GetWindow()) return;
    m_renameHandle = h;
    m_renameConnectorIndex = pin;
    StartRename();
    return;
  } else if (text == "*MoveUp" || text == "*MoveDn") {
    const bool up = text == "*MoveUp";
    if (h.CanMoveConnector(pin, up)) action = new CActionMoveConnector(&m_view, h, pin, up);
  }
  if (!action) return;
  // "$": the second of a pair (an input and its output) joins the first's user step.
  if (grouped && (text.find("*Delete") != std::string::npos || text.find("*Add") != std::string::npos))
    action->SetUserFlag(true);
  ExecuteAction(action);
}

void CSchematicWnd::ChangeConnectorType(const CInstHandle& h, int pin, int dataType) {
  ExecuteAction(new CActionChangeConnectorType(&m_view, h, pin, dataType));
}

CInstHandle CSchematicWnd::CreateComponentAt(const PointF& position, int creationId, CInstCustom* module) {
  if (creationId > 0) {
    PointF at = position;
    if (!PlacedAtThePoint(creationId)) {
      const float up = 2.0f * m_view.GetGridSize();
      at.Y = at.Y < up ? 0.0f : at.Y - up;
    }
    return m_view.AddPrimitiveAt(at, static_cast<int16_t>(creationId), module ? &module : nullptr);
  }
  if (creationId == -7 || creationId == -51) {
    const CInstHandle h = m_view.AddPrimitiveAt(position, TypeIds::kRubyComponent, module ? &module : nullptr);
    if (!h.IsEmpty()) h.SetPinDataType(0, -creationId);
    return h;
  }
  if (creationId < -2000) {
    // A module output has no place in the root module.
    if (m_view.GetShownModule() == m_view.GetRootModule()) return CInstHandle();
    const CInstHandle h = m_view.AddPrimitiveAt(position, TypeIds::kModuleOutput, module ? &module : nullptr);
    if (!h.IsEmpty()) h.SetPinDataType(0, -creationId - 2000);
    return h;
  }
  // The ids of the toolbox's system modules (nothing without a toolbox).
  return CreateToolboxModuleAt(position, creationId, module);
}

CInstHandle CSchematicWnd::CreateComponentForPin(const PointF& position, int dataType, const CString& name) {
  const bool shift = (CurrentKeyFlags() & MK_SHIFT) != 0;
  const int id = shift ? -dataType - 2000 : CreationIdForDataType(dataType);
  if (id == 0) return CInstHandle();
  const CInstHandle h = CreateComponentAt(PointF(position.X, position.Y - m_view.GetGridSize()), id, nullptr);
  if (h.IsEmpty()) return h;
  if (!name.IsEmpty()) h.inst->SetLabel(name);
  DropHandles({h});
  return h;
}

void CSchematicWnd::DropHandles(const HandleList& handles) {
  if (handles.empty()) return;
  m_runner.DropHandles(handles);
  RedrawAll();
}
