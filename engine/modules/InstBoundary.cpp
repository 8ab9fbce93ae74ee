/*
 * Holds what input and output boundaries share, written once as a template over a side type that
 * supplies the lists and connectors. A module keeps its boundaries and its connectors in two
 * parallel lists, and a pair must enter and leave both at the same position. Joining creates the
 * connector, detaching moves it into the boundary's keeping, reattaching gives it back, and
 * destruction deletes it from wherever it is held. The crossing functions of both sides find their
 * connector through the index checks here.
 */
#include "engine/modules/InstBoundary.h"

#include <algorithm>
#include <cstring>

#include "catalogue/PrimitivePins.h"
#include "engine/moduletypes/BoundaryTypes.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/support/ImpossibleState.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/mfc/CArchive.h"

// These small functions are the only place where the shared code learns which lists and which own
// connector belong to a side.
std::vector<CInstAllIn*>& InputBoundarySide::Boundaries(CInstCustom* module) { return module->InputBoundaries(); }
std::vector<CConnectorIn*>& InputBoundarySide::Connectors(CInstCustom* module) { return module->ModuleInputs(); }
CConnectorIn* InputBoundarySide::ConnectorAt(CInstCustom* module, int index) { return module->GetInput(index); }
CConnectorOut* InputBoundarySide::Own(CInst* boundary) { return boundary->GetOutputAt(ModuleInPins::Out::kInside); }

std::vector<CInstAllOut*>& OutputBoundarySide::Boundaries(CInstCustom* module) { return module->OutputBoundaries(); }
std::vector<CConnectorOut*>& OutputBoundarySide::Connectors(CInstCustom* module) { return module->ModuleOutputs(); }
CConnectorOut* OutputBoundarySide::ConnectorAt(CInstCustom* module, int index) {
  return module->GetOutputAt(static_cast<int16_t>(index));
}
CConnectorIn* OutputBoundarySide::Own(CInst* boundary) { return boundary->GetInput(ModuleOutPins::In::kInside); }

// Two ids are kept apart: the primitive is built under primitiveTypeId, while m_requestedTypeId
// remembers the id asked for, which loading needs to tell legacy boundaries from current ones.
template <class Side>
CInstBoundary<Side>::CInstBoundary(int primitiveTypeId, int requestedTypeId, CSynth* synth, CInstCustom* parent, int x,
                                   int y)
    : CInst(primitiveTypeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_requestedTypeId(static_cast<uint16_t>(requestedTypeId)) {}

template <class Side>
void CInstBoundary<Side>::JoinModule(CInstCustom* module) {
  // The index is the list size before the insertion, so it equals the position that both the
  // boundary and its connector are about to take.
  m_moduleIndex = static_cast<int32_t>(Side::Boundaries(module).size());
  // Connectors are spaced two units apart from 2 downwards: index 0 is placed at 2, index 1 at 4
  // and index 3 at 8.
  auto* connector =
      new ModuleConnectorType(module, m_moduleIndex, Side::kModulePinX, static_cast<int16_t>(2 * m_moduleIndex + 2));
  if (auto* own = Side::Own(this)) connector->SetDataType(own->GetDataType());
  Side::Connectors(module).push_back(connector);
  Side::Boundaries(module).push_back(Self());
}

template <class Side>
void CInstBoundary<Side>::LeaveModule() {
  // A primitive deleted for good takes the module connector it still holds with it.
  delete m_pDetachedConnector;
  m_pDetachedConnector = nullptr;
  // Deleted while still in its module's boundary list (a failed copy, a live module): the pair
  // leaves the module together.
  CInstCustom* module = GetParent();
  // A module that is being destroyed is left alone, so its lists are not changed during its own
  // teardown.
  if (!module || module->IsBeingDestroyed()) return;
  auto& list = Side::Boundaries(module);
  auto it = std::find(list.begin(), list.end(), Self());
  // Not in the list means that the boundary never joined or is detached; in the second case its
  // connector was deleted above.
  if (it == list.end()) return;
  // The position comes from the search rather than from m_moduleIndex, and it serves for the
  // connector list because both lists run in parallel.
  const size_t index = static_cast<size_t>(it - list.begin());
  list.erase(it);
  auto& connectors = Side::Connectors(module);
  if (index < connectors.size()) {
    ModuleConnectorType* connector = connectors[index];
    connectors.erase(connectors.begin() + static_cast<long>(index));
    delete connector;
  }
  module->SortBoundaryPrimitives();
}

// Null for the root module too, so callers that synchronise connector types outward skip it with a
// single test.
template <class Side>
CInstCustom* CInstBoundary<Side>::ParentUnlessRoot() const {
  CInstCustom* module = GetParent();
  return module && !module->IsRootModule() ? module : nullptr;
}

template <class Side>
typename Side::ModuleConnector* CInstBoundary<Side>::ModuleConnector() const {
  CInstCustom* module = GetParent();
  if (!module || m_moduleIndex < 0) return nullptr;
  auto& list = Side::Boundaries(module);
  // The index survives detaching, so it may point past the end or at another boundary that moved
  // into the slot. Comparing the entry with this object prevents the use of another boundary's
  // connector.
  if (m_moduleIndex >= static_cast<int>(list.size()) ||
      static_cast<CInstBoundary*>(list[m_moduleIndex]) != this)
    return nullptr;
  return Side::ConnectorAt(module, m_moduleIndex);
}

namespace {

// Crossings whose impossible-state report names another operation than their own.
struct ReportedName {
  const char* message;
  const char* reported;
};
constexpr ReportedName kReportedNames[] = {
    {"R2L_AllocateOffsets2", "R2L_AllocateOffsets"},
    {"R2L_BusGetPolyStreamEndPoints", "R2L_AllocateOffsets"},
    {"R2L_Compile2", "R2L_Compile"},
    {"R2L_CaptureMouse", "R2L_Compile"},
    {"R2L_ReleaseMouse", "R2L_Compile"},
    {"R2L_GetOffset2", "R2L_GetOffset"},
    {"R2L_GetInt", "R2L_GetFloat"},
    {"R2L_GetFont", "R2L_GetFloat"},
    {"R2L_RedrawView", "R2L_GetFloat"},
    {"R2L_RedrawViewArea", "R2L_GetFloat"},
    {"R2L_GetStringFormat", "R2L_BusGetArea"},
    {"R2L_BusGetColor", "R2L_BusGetArea"},
    {"R2L_BusGetColorMatrix", "R2L_BusGetArea"},
    {"R2L_GetMem", "R2L_GetMemArray"},
    {"R2L_GetColorMatrix", "R2L_GetColor"},
    {"R2L_PresetFloatAutomation", "]R2L_PresetFloatAutomation"},
    {"R2L_PresetFloatAutomationRecording", "]R2L_PresetFloatAutomationRecording"},
    {"L2R_TriggerId2", "L2R_TriggerId"},
    {"L2R_TriggerId3", "L2R_TriggerId"},
    {"L2R_TriggerId4", "L2R_TriggerId"},
    {"L2R_ReLink2", "L2R_ReLink"},
};

CString ReportedOperation(const char* operation) {
  // A name without a row in the table is reported unchanged; "R2L_GetInt", for example, is
  // reported as "R2L_GetFloat".
  for (const ReportedName& row : kReportedNames)
    if (std::strcmp(row.message, operation) == 0) return row.reported;
  return operation;
}

}  // namespace

// Unlike ModuleConnector, this reports an index of -1, as no message should cross an unnumbered
// boundary. A boundary that is numbered but detached gets null without a report.
template <class Side>
typename Side::ModuleConnector* CInstBoundary<Side>::CrossingConnector(const char* operation) const {
  if (m_moduleIndex == -1) {
    ReportImpossibleState(CString(Side::kClassName) + "::" + ReportedOperation(operation) + "> " + Side::kIndexName +
                          "==-1");
    return nullptr;
  }
  return ModuleConnector();
}

template <class Side>
void CInstBoundary<Side>::SaveState(CArchive& ar) {
  auto* own = Side::Own(this);
  // The order of type, flags and description must match LoadTypeState, which reads them back. A
  // missing own connector is stored as type 0.
  ar << static_cast<int32_t>(own ? own->GetDataType() : 0) << m_flags << m_description;
}

// Returns the type as stored; the caller maps it and applies it to its own connector.
template <class Side>
int CInstBoundary<Side>::LoadTypeState(CArchive& ar) {
  int32_t stored = 0;
  ar >> stored >> m_flags >> m_description;
  return stored;
}

// The text is split first, with the description going to m_description, and only the label part
// reaches the base class. Loading old data calls the base version directly to avoid this.
template <class Side>
void CInstBoundary<Side>::SetLabel(const CString& text) {
  CString label;
  SplitBoundaryLabel(text, label, m_description);
  CInst::SetLabel(label);
}

template <class Side>
void CInstBoundary<Side>::DetachLinks() {
  CInst::DetachLinks();
  CInstCustom* module = GetParent();
  // Looked up before the lists change, because the lookup relies on this boundary still being in
  // its slot.
  ModuleConnectorType* connector = ModuleConnector();
  if (!module || !connector) return;
  // From here on the boundary owns the connector, and LeaveModule deletes it if it is never
  // reattached. m_moduleIndex is kept as the place to return to.
  m_pDetachedConnector = connector;
  connector->DetachLinks();
  Side::Boundaries(module).erase(Side::Boundaries(module).begin() + m_moduleIndex);
  Side::Connectors(module).erase(Side::Connectors(module).begin() + m_moduleIndex);
  module->SortBoundaryPrimitives();
}

template <class Side>
void CInstBoundary<Side>::ReattachLinks() {
  CInstCustom* module = GetParent();
  if (module && m_moduleIndex != -1 && m_pDetachedConnector) {
    auto& connectors = Side::Connectors(module);
    auto& list = Side::Boundaries(module);
    // The position is limited to the current size because other pairs may have left meanwhile:
    // index 3 with two entries left inserts at 2, the end.
    connectors.insert(connectors.begin() + std::min<size_t>(m_moduleIndex, connectors.size()), m_pDetachedConnector);
    list.insert(list.begin() + std::min<size_t>(m_moduleIndex, list.size()), Self());
    module->SortBoundaryPrimitives();
    m_pDetachedConnector->ReattachLinks();
    // The module's list holds the connector again, so the pointer must be cleared or LeaveModule
    // would delete it twice.
    m_pDetachedConnector = nullptr;
  }
  // The inner connector's links are restored even when there was no module connector to put back.
  if (auto* own = Side::Own(this)) own->ReattachLinks();
}

template <class Side>
bool CInstBoundary<Side>::HasFixedStreamType() {
  auto* own = Side::Own(this);
  return own && IsFixedStreamType(own->GetDataType(), m_flags);
}

// The member bodies exist only in this source file, so both sides are instantiated here for the
// other files to link against.
template class CInstBoundary<InputBoundarySide>;
template class CInstBoundary<OutputBoundarySide>;
