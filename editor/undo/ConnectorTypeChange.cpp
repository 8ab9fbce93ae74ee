#include "editor/undo/ConnectorTypeChange.h"

#include "catalogue/ConnectorDataType.h"
#include "editor/undo/AudioHold.h"
#include "editor/view/SchematicView.h"

namespace {

bool IsStreamOrBusType(int type) {
  return type == CT_Bus || ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams);
}

}  // namespace

CActionChangeConnectorType::CActionChangeConnectorType(CSchematicView* view, const CInstHandle& component, int index,
                                                       int newType, bool grouped)
    : CAction(view, grouped),
      m_component(component),
      m_index(index),
      m_oldType(component.GetPinDataType(index)),
      m_newType(newType) {
  SaveWirelessDefaults();
}

void CActionChangeConnectorType::SaveWirelessDefaults() {
  if (!m_pView || !m_component.IsWireless()) return;
  m_savedWirelessLabel = m_pView->GetLastWirelessLabel();
  m_savedWirelessType = m_pView->GetLastWirelessType();
}

void CActionChangeConnectorType::Do() {
  {
    const CActionAudioHold hold(m_pView);
    m_component.SetPinDataType(m_index, m_newType);
  }
  if (m_pView && m_component.IsWireless()) m_pView->SetLastWirelessType(m_newType);
}

void CActionChangeConnectorType::Undo() {
  {
    const CActionAudioHold hold(m_pView);
    m_component.SetPinDataType(m_index, m_oldType);
  }
  if (m_pView && m_component.IsWireless()) {
    m_pView->SetLastWirelessLabel(m_savedWirelessLabel);
    m_pView->SetLastWirelessType(m_savedWirelessType);
  }
}

// The copy's connector goes back to its own type from before (read when the clone is made, before
// the edit runs), so an undo is exact even where the copies' types differ; the view's defaults are
// read again.
CAction* CActionChangeConnectorType::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionChangeConnectorType(m_pView, m_component.MapToCopy(from, to), m_index, m_newType,
                                               m_grouped != 0);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

bool CActionChangeConnectorType::NeedsStreamRecompile() const {
  return IsStreamOrBusType(m_oldType) || IsStreamOrBusType(m_newType);
}

void CActionChangeConnectorType::Refresh(bool, bool, bool) {
  if (m_component.IsWireless()) m_component.RefreshLinksQuietly();
}

// The partners under the type just left find their other sources again.
bool CActionChangeConnectorType::AfterDoUndo(bool, bool, bool undone) {
  if (!m_component.IsWireless()) return true;
  const CActionAudioHold hold(m_pView);
  m_component.RelinkWirelessAs(undone ? m_newType : m_oldType);
  return true;
}
