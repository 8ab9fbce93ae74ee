/*
 * Turns a text into a list of items, keeps one of them chosen and gives its index and text on two
 * outputs. UpdateItems does the central work: it pulls the inputs, rebuilds the list when the text
 * differs, settles the choice and raises m_changed, which L2R_TriggerId clears as it fires the
 * outputs. In property mode the same news also goes to the editor module held by m_pItems. That
 * module pulls the joined items through R2L_GetString, and SetPropertyValue reads its choice back.
 */
#include "values/routing/InstIndexSelector.h"

#include <algorithm>

#include "catalogue/GraphicsObj.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/panels/InstProperty.h"
#include "engine/panels/PropertyItems.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

namespace IsIn = IndexSelectorPins::In;
namespace IsOut = IndexSelectorPins::Out;
namespace IsModule = IndexSelectorPins::Module;

}  // namespace

CInstIndexSelector::CInstIndexSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOptionSelector(typeId, synth, parent, x, y) {
  SetRowOffset(kRowOffset);
  UpdateItems();
}

CInstIndexSelector::~CInstIndexSelector() = default;

// The floor follows the input pins: three inputs give 2 * 3 + 3 = 9, so a short list still leaves
// room for them.
float CInstIndexSelector::GetRowsHeight() {
  return std::max(CInstOptionSelector::GetRowsHeight(), 2.0f * static_cast<float>(GetInputCount()) + 3.0f);
}

bool CInstIndexSelector::HoldsModule() const { return m_pItems && m_pItems->GetModule(); }

void CInstIndexSelector::TriggerModule(TriggerId id, int input) {
  if (m_pItems) m_pItems->L2R_TriggerId(id, input);
}

void CInstIndexSelector::FireOutputs(TriggerId id) {
  FireOutput(this, IsOut::kIndex, id);
  FireOutput(this, IsOut::kText, id);
}

// --- Items ----------------------------------------------------------------------------------------

void CInstIndexSelector::UpdateItems() {
  const CString text = InputString(this, IsIn::kItems, NewTriggerId());
  std::vector<CString>& items = Options();
  if (text != m_itemsText) {
    m_changed = true;
    items.clear();
    CString joined = text;
    // Line breaks count as commas: "Low\r\nMid, High" becomes "Low,Mid, High" and then the three
    // items Low, Mid and High.
    joined.Replace("\r\n", ",");
    SplitTrimmedPieces(joined, ",", items);
    if (InputBoolean(this, IsIn::kSort, NewTriggerId()))
      std::sort(items.begin(), items.end());  // byte order, case counts
    // The raw text is kept, not the joined one, because the next call compares it with the raw
    // input.
    m_itemsText = text;
  }
  // The choice is remembered by position, not by text. With position 4 remembered, a list cut to
  // three items falls back to 0, and an empty list gives -1.
  const int32_t remembered = GetSelectedIndex();
  const int32_t count = static_cast<int32_t>(items.size());
  int32_t chosen = remembered;
  if (count == 0)
    chosen = -1;
  else if (chosen >= count || chosen < 0)
    chosen = 0;
  CConnectorIn* choose = GetInput(IsIn::kChoose);
  if (choose && choose->HasLinks()) {
    const CString wanted = InputString(this, IsIn::kChoose, NewTriggerId());
    // The current item wins if it already has the wanted text: for A, B, A with position 2 chosen,
    // a wanted A stays at 2, where the search alone would go to 0. A text not in the list changes
    // nothing.
    if (!wanted.IsEmpty() && !(chosen >= 0 && items[static_cast<size_t>(chosen)] == wanted)) {
      auto it = std::find(items.begin(), items.end(), wanted);
      if (it != items.end()) chosen = static_cast<int32_t>(it - items.begin());
    }
  }
  // The flag is only raised here, so a change found by RefreshLinks waits for the next trigger to
  // be sent out.
  if (chosen != remembered) m_changed = true;
  MarkSelected(chosen);
}

void CInstIndexSelector::L2R_TriggerId(TriggerId id, int i) {
  UpdateItems();
  if (!m_changed) return;
  m_changed = false;
  if (GetEngine()) {
    if (i == IsIn::kSort || i == IsIn::kChoose) RefreshInSchematic();
    // A trigger that comes back round with the same id doesn't fire the outputs a second time.
    if (id != m_lastTriggerId) {
      m_lastTriggerId = id;
      FireOutputs(id);
    }
  }
  if (m_propertyMode) {
    TriggerModule(id, IsModule::kItems);
    TriggerModule(id, IsModule::kIndex);
  }
}

void CInstIndexSelector::RefreshLinks() {
  CInstOptionSelector::RefreshLinks();
  UpdateItems();
}

int32_t CInstIndexSelector::R2L_GetInt(TriggerId, int i) {
  if (i != IsOut::kIndex) return 0;
  // No choice (-1) reads as index 0, the same as the first item; the text output is empty then.
  return std::max(GetSelectedIndex(), 0);
}

CString CInstIndexSelector::R2L_GetString(TriggerId, int i) {
  const std::vector<CString>& items = GetOptions();
  if (i == IsOut::kText) {
    const int32_t chosen = GetSelectedIndex();
    return chosen >= 0 && chosen < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(chosen)] : CString();
  }
  if (i == IsModule::kItemsText && m_propertyMode) {
    CString joined;
    JoinTexts(items, ",", true, joined);
    return joined;
  }
  return CString();
}

void CInstIndexSelector::Select(int32_t position, int notify) {
  // The base call comes first so that whoever pulls during the triggers reads the new position. A
  // zero notify holds back only the outputs; in property mode the module is told either way.
  CInstOptionSelector::Select(position, notify);
  const TriggerId id = NewTriggerId();
  if (notify) FireOutputs(id);
  if (m_propertyMode) TriggerModule(id, IsModule::kIndex);
}

// --- Property interface -------------------------------------------------------------------------

void CInstIndexSelector::TogglePropertyMode() {
  if (m_propertyMode) {
    RemoveFromModuleNotifyList();
  } else {
    if (!m_pItems) m_pItems = std::make_unique<CPropertyItems>(this);
    if (!m_pItems->GetModule()) CreatePropertyModule();
    AddToModuleNotifyList();
  }
  // The flag must flip before the module is triggered: the module pulls the item text, and
  // R2L_GetString gives it only in property mode.
  m_propertyMode = !m_propertyMode;
  if (m_propertyMode) {
    TriggerModule(NewTriggerId(), IsModule::kItems);
    TriggerModule(NewTriggerId(), IsModule::kIndex);
  }
  RefreshPropertyReceivers();
}

void CInstIndexSelector::RefreshPropertyReceivers() {
  if (GetEngine() && HoldsModule()) RefreshPropertiesOutsAround(this);
}

void CInstIndexSelector::SetPropertyValue(int32_t id, int32_t) {
  if (!m_pItems) return;
  // The index argument is ignored; the choice is read from the module's own output, and id serves
  // as the trigger id for the outputs.
  if (m_pItems->GetModule()) MarkSelected(m_pItems->GetInt(NewTriggerId(), IsOut::kIndex));
  FireOutputs(id);
  RefreshInSchematic();
}

void CInstIndexSelector::CreatePropertyModule() {
  if (!m_pItems || m_pItems->GetModule()) return;
  if (CInstCustom* module = LoadPropertyModule(GetSynth(), kEditorResourceId)) m_pItems->SetModule(module);
}

void CInstIndexSelector::TriggerPropertyItems() {
  if (!m_propertyMode || !GetEngine()) return;
  TriggerModule(NewTriggerId(), IsModule::kRefreshAll);
  TriggerModule(NewTriggerId(), IsModule::kItems);
  TriggerModule(NewTriggerId(), IsModule::kIndex);
}

void CInstIndexSelector::DeletePropertyModule() {
  if (!m_pItems || m_pItems->IsPinned()) return;
  CInstCustom* module = m_pItems->GetModule();
  m_pItems->SetModule(nullptr);
  delete module;
}

void CInstIndexSelector::SetStateData(CStateData* state) {
  CInstOptionSelector::SetStateData(state);
  if (!state || !m_propertyMode || !m_pItems) return;
  TriggerModule(NewTriggerId(), IsModule::kItems);
  TriggerModule(NewTriggerId(), IsModule::kIndex);
}

// --- Removal --------------------------------------------------------------------------------------

void CInstIndexSelector::DetachLinks() {
  CInstOptionSelector::DetachLinks();
  OnRemove();
  if (HoldsModule()) RemoveFromModuleNotifyList();
}

void CInstIndexSelector::ReattachLinks() {
  CInstOptionSelector::ReattachLinks();
  OnInsert();
  if (HoldsModule()) AddToModuleNotifyList();
}

void CInstIndexSelector::OnRemove() {
  CInstOptionSelector::OnRemove();
  RefreshPropertyReceivers();
}

void CInstIndexSelector::OnInsert() {
  CInstOptionSelector::OnInsert();
  RefreshPropertyReceivers();
}

void CInstIndexSelector::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  if (CPrimitiveSymbol* symbol = GetSymbol()) {
    for (CGraphicsObj* part : symbol->m_parts) {
      auto* element = dynamic_cast<CGOPrimitivePart*>(part);
      if (element && element->GetId() == GOID_StdPrimitiveBackground) {
        static_cast<CGOPrimitiveBackground*>(element)->SetPropertyMode(m_propertyMode);
        break;
      }
    }
  }
  CInstOptionSelector::Draw(g, origin, scale, clip);
}

// --- Stored state ---------------------------------------------------------------------------------

void CInstIndexSelector::LoadState(CArchive& ar, int version) {
  CInstOptionSelector::LoadState(ar, version);
  uint8_t mode = 0;
  uint8_t hasItems = 0;
  ar >> mode >> hasItems;
  m_propertyMode = mode != 0;
  if (!hasItems) return;
  if (!m_pItems) m_pItems = std::make_unique<CPropertyItems>(this);
  m_pItems->Load(ar, version);
  AddToModuleNotifyList();
}

void CInstIndexSelector::SaveState(CArchive& ar) {
  CInstOptionSelector::SaveState(ar);
  // m_pItems can exist with property mode off, since TogglePropertyMode keeps it, so the two bytes
  // are independent. LoadState must read them in this order.
  ar << static_cast<uint8_t>(m_propertyMode ? 1 : 0) << static_cast<uint8_t>(m_pItems ? 1 : 0);
  if (m_pItems) m_pItems->Save(ar);
}
