/*
 * Builds the hidden panel sets of a module, links their View connectors and switches each set on
 * or off as a whole. The derived constructors create the parts and links, then call Finish, which
 * brings them to the requested state; after that SetActive and Suspend do the switching, sharing
 * the active and suspended marks. Save and Load carry the state of the parts in a fixed order. The
 * functions at the end let wireless searches and index paths reach the parts, which the module's
 * contents do not list.
 */
#include "engine/modules/AutoPanelSets.h"

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/component/Link.h"
#include "engine/modules/ModuleWireless.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "platform/mfc/CArchive.h"

namespace {

// The set's links never stay in the module's link list, where reattaching puts them.
void TakeOutOfContents(CInstCustom* module, CLink* link) {
  if (CSchematicContents* contents = module ? module->GetContents() : nullptr) contents->RemoveLink(link);
}

}  // namespace

// --- Common part -----------------------------------------------------------------------------------

CAutoPanelSetBase::~CAutoPanelSetBase() {
  // All links let go while the parts and their connectors still exist; only then are the parts
  // deleted, and the link objects last.
  for (CLink* link : m_links) link->Disconnect(false);
  for (CInst* part : m_parts) delete part;
  for (CLink* link : m_links) delete link;
}

// The new link belongs to the set: m_links keeps it through every switch, and the destructor
// deletes it.
CLink* CAutoPanelSetBase::Connect(CConnectorOut* source, CConnectorIn* target) {
  auto* link = new CLink(m_pModule);
  link->SetTarget(target);
  link->SetSource(source);
  m_links.push_back(link);
  return link;
}

void CAutoPanelSetBase::Finish(bool active) {
  // The parts were made with their links in place but without registering the panel: bring them
  // to the state asked for through the usual switches.
  m_active = 1;
  // SwitchOff does not look at m_active, so it detaches the freshly made links in any case. The
  // mark must be 0 afterwards, or SetActive(true) would see no change and return before
  // reattaching anything.
  SwitchOff();
  m_active = 0;
  if (active) SetActive(true);
}

// Parts and links are only detached here, not deleted, so that SetActive can put the same objects
// back.
void CAutoPanelSetBase::SwitchOff() {
  for (CInst* part : m_parts) part->DetachLinks();
  for (CLink* link : m_links) link->Disconnect(true);
}

void CAutoPanelSetBase::SetActive(bool on) {
  // The comparison uses the state before the call. The suspended mark is cleared even without a
  // change, so SetActive(false) on a suspended set leaves it off and no longer suspended.
  const bool changes = on != IsActive();
  m_suspended = 0;
  if (!changes) return;
  if (on) {
    for (CInst* part : m_parts) part->ReattachLinks();
    for (CLink* link : m_links) link->Reattach();
    // This pass has to follow the reattaching, which is what enters the links in the module's
    // list. Left there, they would be held by both the contents and this set.
    for (CLink* link : m_links) TakeOutOfContents(m_pModule, link);
    m_active = 1;
  } else {
    SwitchOff();
    m_active = 0;
  }
}

// A set that is already off does not get the mark, so IsSuspended tells a set that was on until
// Suspend from one that was simply off.
void CAutoPanelSetBase::Suspend() {
  if (!IsActive()) return;
  SwitchOff();
  m_active = 0;
  m_suspended = 1;
}

// --- Front-panel set -----------------------------------------------------------------------------------

CAutoFrontPanelSet::CAutoFrontPanelSet(CInstCustom* module, bool active) : CAutoPanelSetBase(module) {
  CSynth* synth = module ? module->GetSynth() : nullptr;
  m_pPanel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, synth, module, 0, 0, false);
  m_pPanel->SetDefaultMouseMoves(true);
  m_pWirelessIn = new CInstWirelessIn(CInstWirelessIn::kTypeId, synth, module, 0, 0);
  m_pWirelessOut = new CInstWirelessOut(CInstWirelessOut::kTypeId, synth, module, 0, 0);
  // This order is the one in which the parts are detached, reattached and deleted.
  m_parts = {m_pPanel, m_pWirelessIn, m_pWirelessOut};
  // Both wireless connectors get the View type before the links to the panel are made.
  m_pWirelessIn->SetOutputDataType(0, CT_View);
  m_pWirelessOut->SetInputDataType(0, CT_View);
  Connect(m_pWirelessIn->GetOutputAt(0), m_pPanel->GetInput(0));
  Connect(m_pPanel->GetOutputAt(0), m_pWirelessOut->GetInput(0));
  Finish(active);
}

void CAutoFrontPanelSet::Save(CArchive& ar) {
  m_pPanel->SaveState(ar);
  // The order is stored in 16 bits and read back through uint16_t, so values up to 65535 survive:
  // 40000 is written as -25536 and becomes 40000 again on loading.
  ar << static_cast<int16_t>(m_pWirelessIn->GetOrder());
  m_pWirelessOut->SaveState(ar);
}

// The reads follow the order of Save. A record of version 60 holds the panel alone and one of
// version 61 to 100 adds the order; reading more than the version has would consume bytes of
// whatever follows in the archive.
void CAutoFrontPanelSet::Load(CArchive& ar, int version) {
  m_pPanel->LoadState(ar, version);
  if (version > 60) {
    int16_t order = 0;
    ar >> order;
    m_pWirelessIn->SetOrder(static_cast<uint16_t>(order));
  }
  if (version > 100) m_pWirelessOut->LoadState(ar, version);
}

// --- Properties set -------------------------------------------------------------------------------------

CAutoPropertiesSet::CAutoPropertiesSet(CInstCustom* module, bool active) : CAutoPanelSetBase(module) {
  CSynth* synth = module ? module->GetSynth() : nullptr;
  m_pPanel = new CInstModuleGui(CInstModuleGui::kPropertiesPanelTypeId, synth, module, 0, 0, false);
  m_pPanel->SetDefaultMouseMoves(true);
  m_pWirelessOut = new CInstWirelessOut(CInstWirelessOut::kTypeId, synth, module, 0, 0);
  m_parts = {m_pPanel, m_pWirelessOut};
  m_pWirelessOut->SetInputDataType(0, CT_View);
  m_pWirelessOut->SetLabel(kWirelessPropertiesLabel);
  Connect(m_pPanel->GetOutputAt(0), m_pWirelessOut->GetInput(0));
  Finish(active);
}

void CAutoPropertiesSet::Save(CArchive& ar) {
  m_pPanel->SaveState(ar);
  m_pWirelessOut->SaveState(ar);
}

void CAutoPropertiesSet::Load(CArchive& ar, int version) {
  m_pPanel->LoadState(ar, version);
  if (version > 100) m_pWirelessOut->LoadState(ar, version);
}

// --- The automatic sets as the wireless searches see them ---------------------------------------------

CInstWirelessIn* IModuleWirelessParts::GetActiveAutoFrontPanelWirelessIn(CInstCustom* module) {
  // Wireless searches get null for a null module as well as for a set that is switched off.
  return module && module->IsAutoFrontPanelActive() ? module->GetAutoFrontPanelWirelessIn() : nullptr;
}

CInstWirelessOut* IModuleWirelessParts::GetActiveAutoFrontPanelWirelessOut(CInstCustom* module) {
  return module && module->IsAutoFrontPanelActive() ? module->GetAutoFrontPanelWirelessOut() : nullptr;
}

CInstWirelessOut* IModuleWirelessParts::GetActiveAutoPropertiesWirelessOut(CInstCustom* module) {
  return module && module->IsAutoPropertiesActive() ? module->GetAutoPropertiesWirelessOut() : nullptr;
}

// The part numbers are fixed whichever sets are on: with only the properties set active its panel
// is still 1, and 0 gives null. Index paths are built on these numbers, so they must agree with
// FindAutoSetPart.
CInst* IModuleWirelessParts::GetAutoSetPart(CInstCustom* module, int k) {
  if (!module) return nullptr;
  const bool front = module->IsAutoFrontPanelActive();
  const bool properties = module->IsAutoPropertiesActive();
  switch (k) {
    case 0: return front ? module->GetAutoFrontPanelGui() : nullptr;
    case 1: return properties ? module->GetAutoPropertiesGui() : nullptr;
    case 2: return front ? module->GetAutoFrontPanelWirelessIn() : nullptr;
    case 3: return front ? module->GetAutoFrontPanelWirelessOut() : nullptr;
    case 4: return properties ? module->GetAutoPropertiesWirelessOut() : nullptr;
    default: return nullptr;
  }
}

// The reverse of GetAutoSetPart; -1 means that the component is no part of an automatic set.
int IModuleWirelessParts::FindAutoSetPart(CInstCustom* module, CInst* inst) {
  if (!module || !inst) return -1;
  if (module->IsAutoFrontPanelGui(inst)) return 0;
  if (module->IsAutoPropertiesGui(inst)) return 1;
  if (module->IsAutoFrontPanelWirelessIn(inst)) return 2;
  if (module->IsAutoFrontPanelWirelessOut(inst)) return 3;
  if (module->IsAutoPropertiesWirelessOut(inst)) return 4;
  return -1;
}
