#include "editor/undo/ComponentRename.h"

#include <vector>

#include "editor/handle/TypeIds.h"
#include "editor/undo/AudioHold.h"
#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/SchematicContents.h"

namespace {

// The data type that keys a wireless primitive: its first output's, else its first input's.
int WirelessKeyType(const CInstHandle& h) {
  if (h.GetOutputCount() > 0) return h.GetPinDataType(h.GetInputCount());
  return h.GetInputCount() > 0 ? h.GetPinDataType(0) : 0;
}

// The wireless inputs in the module and every module below it that listen to the key.
void CollectInputsWithKey(CInst* module, int type, const CString& label, std::vector<CInst*>& out) {
  if (!module || !module->IsModule()) return;
  for (CInst* child : static_cast<CInstCustom*>(module)->GetContents()->GetChildren()) {
    if (child->GetTypeId() == TypeIds::kWirelessIn && static_cast<CInstWirelessIn*>(child)->MatchesKey(type, label))
      out.push_back(child);
    else if (child->IsModule())
      CollectInputsWithKey(child, type, label, out);
  }
}

}  // namespace

CActionRenameComponent::CActionRenameComponent(CSchematicView* view, const CInstHandle& component,
                                               const CString& label, bool grouped)
    : CAction(view, grouped), m_component(component), m_new(label), m_old(component.GetLabel()) {
  if (m_pView && m_component.IsWireless()) {
    m_savedWirelessLabel = m_pView->GetLastWirelessLabel();
    m_savedWirelessType = m_pView->GetLastWirelessType();
  }
}

void CActionRenameComponent::Do() {
  m_component.SetLabel(m_new);
  if (m_pView && m_component.IsWireless()) m_pView->SetLastWirelessLabel(m_new);
}

void CActionRenameComponent::Undo() {
  m_component.SetLabel(m_old);
  if (m_pView && m_component.IsWireless()) {
    m_pView->SetLastWirelessLabel(m_savedWirelessLabel);
    m_pView->SetLastWirelessType(m_savedWirelessType);
  }
}

// The copy's component keeps its own old label; the view's defaults are those this action saved.
CAction* CActionRenameComponent::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionRenameComponent(m_pView, m_component.MapToCopy(from, to), m_new, m_grouped != 0);
  clone->m_savedWirelessLabel = m_savedWirelessLabel;
  clone->m_savedWirelessType = m_savedWirelessType;
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

void CActionRenameComponent::Refresh(bool, bool, bool) {
  if (m_component.IsWireless()) m_component.RefreshLinksQuietly();
}

// The partners under the label just left find their other sources again; the inputs that a
// renamed wireless output fed pass on that they lost it.
bool CActionRenameComponent::AfterDoUndo(bool, bool, bool undone) {
  if (!m_component.IsWireless()) return true;
  const CString& previous = undone ? m_new : m_old;
  {
    const CActionAudioHold hold(m_pView);
    m_component.RelinkWireless(previous);
  }
  if (m_component.GetTypeId() == TypeIds::kModuleWirelessOut) {
    std::vector<CInst*> inputs;
    CollectInputsWithKey(m_module.inst, WirelessKeyType(m_component), previous, inputs);
    for (CInst* input : inputs) CInstHandle(input).RetriggerWirelessInput();
  }
  return true;
}
