/*
 * Ties a component to the editor module that edits its value, and carries the layout of the
 * editor's panels across module rebuilds and files. SetModule swaps the module's boundary
 * primitives for variants bound to this object and its owner, then applies a stored layout or
 * captures the module's own. Values pass both ways: the plain getters read the module, while the
 * ReadOwner functions and SetOwnerValue reach the owner. Layout entries are matched to panels and
 * receivers purely by their position in a search from a temporary "Properties" output, so
 * capturing and applying have to search in the same way.
 */
#include "engine/panels/PropertyItems.h"

#include <cmath>
#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/support/GuiItemList.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "engine/modules/InstModuleGui.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Smallest stored size of one record: six 4-byte numbers, then from version 157 four anchor bytes
// and the has-anchors byte.
uint64_t MinimumRecordSize(int version) { return version >= CPropertyItems::kAnchorVersion ? 29 : 24; }

// Drops the fraction, so 120.9 gives 120 and -3.7 gives -3. Casting a value outside the int32
// range is undefined, so NaN and infinities become 0 and the rest is clamped. 2147483520 is the
// largest float below 2^31, and the upper test already turns it into INT32_MAX.
int32_t TruncateToInt(float value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Moves every link of one connector to another of the same direction.
template <class Connector, class Move>
void MoveLinks(Connector* from, Connector* to, Move move) {
  if (!from || !to) return;
  // A copy, because giving a link another end can change the list it is being read from.
  const std::vector<CLink*> links = from->GetLinks();
  for (CLink* link : links) move(link, to);
}

}  // namespace

CPropertyItems::CPropertyItems(CInst* owner) : m_owner(owner) {}

// Deletes a module that is still held. One released through SetModule(nullptr) is no longer in
// m_module and stays with the caller.
CPropertyItems::~CPropertyItems() { delete m_module; }

// --- Module ---------------------------------------------------------------------------------------

void CPropertyItems::SetModule(CInstCustom* module) {
  if (!module) {
    // Has to come before the pointer is cleared: without a module CaptureLayout only empties the
    // lists, and nothing would be left for the next module.
    if (m_module) CaptureLayout();
    m_module = nullptr;
    return;
  }
  // Set before the calls below, which work on m_module. The old pointer is simply overwritten, so
  // a module held earlier must have been released with null first.
  m_module = module;
  ReplaceBoundary();
  // A layout kept from an earlier module or read by Load wins over the one the new module brings.
  // Only when both lists are empty does the module's own layout become the stored one.
  if (!m_records.empty() || !m_orders.empty())
    ApplyLayout();
  else
    CaptureLayout();
}

void CPropertyItems::ReplaceBoundary() {
  CSchematicContents* contents = m_module->GetContents();
  // Copies, since the module's own lists are emptied next and refilled with the replacements while
  // the old primitives are still being walked.
  const std::vector<CInstAllIn*> inputs = m_module->InputBoundaries();
  const std::vector<CInstAllOut*> outputs = m_module->OutputBoundaries();
  m_module->InputBoundaries().clear();
  m_module->OutputBoundaries().clear();
  for (CInstAllIn* old : inputs) {
    auto* prop = new CInstAllInProp(old->GetRequestedTypeId(), m_module->GetSynth(), m_module, old->GetX(), old->GetY(),
                                    this, m_owner);
    m_module->InputBoundaries().push_back(prop);
    contents->AddChild(prop);
    CConnectorOut* oldOut = old->GetOutputAt(ModuleInPins::Out::kInside);
    CConnectorOut* newOut = prop->GetOutputAt(ModuleInPins::Out::kInside);
    // The type is set before the links move, so they arrive at a connector of the type they had.
    if (oldOut && newOut) newOut->SetDataType(oldOut->GetDataType());
    prop->SetFlags(old->GetFlags());
    prop->SetModuleInIndex(static_cast<int16_t>(old->GetModuleInIndex()));
    MoveLinks(oldOut, newOut, [](CLink* link, CConnectorOut* to) { link->SetSource(to); });
    old->SetModuleInIndex(-1);  // it no longer stands for a module connector
    // Taken out of the contents before the delete, and only after its links, flags and index have
    // gone to the replacement.
    contents->RemoveChild(old);
    delete old;
  }
  // Mirrors the input loop. The inside connector is an input here, so the moved links change their
  // target instead of their source.
  for (CInstAllOut* old : outputs) {
    auto* prop = new CInstAllOutProp(old->GetRequestedTypeId(), m_module->GetSynth(), m_module, old->GetX(),
                                     old->GetY(), this, m_owner);
    m_module->OutputBoundaries().push_back(prop);
    contents->AddChild(prop);
    CConnectorIn* oldIn = old->GetInput(ModuleOutPins::In::kInside);
    CConnectorIn* newIn = prop->GetInput(ModuleOutPins::In::kInside);
    if (oldIn && newIn) newIn->SetDataType(oldIn->GetDataType());
    prop->SetFlags(old->GetFlags());
    prop->SetModuleOutIndex(static_cast<int16_t>(old->GetModuleOutIndex()));
    MoveLinks(oldIn, newIn, [](CLink* link, CConnectorIn* to) { link->SetTarget(to); });
    old->SetModuleOutIndex(-1);
    contents->RemoveChild(old);
    delete old;
  }
  // Waits until both lists are complete and the replacements carry their copied flags and indices.
  m_module->SortBoundaryPrimitives();
}

// --- Layout ---------------------------------------------------------------------------------------

CInstWirelessOut* CPropertyItems::MakePropertiesProbe() {
  // The probe has no engine and no parent, so it belongs to no schematic and the caller must
  // delete it. Its View type and label are set before any search uses it.
  auto* probe = new CInstWirelessOut(CInstWirelessOut::kTypeId, nullptr, nullptr, 0, 0);
  probe->SetInputDataType(0, CT_View);
  probe->SetLabel(kWirelessPropertiesLabel);
  return probe;
}

// Runs in two steps: the search gives the probe its receivers, then the probe is asked for the GUI
// items reached through them. Items without a panel are skipped, so an index counts real panels
// only, and that index pairs a panel with its record. The owner must not be null while a module is
// held, because it supplies the trigger id.
std::vector<CInstModuleGui*> CPropertyItems::CollectItemPanels(CInstWirelessOut* probe) {
  std::vector<CInstModuleGui*> panels;
  if (!m_module) return panels;
  m_module->CollectWirelessReceivers(probe);
  CGuiItemList list;
  probe->L2R_GetGuiItems(m_owner->NewTriggerId(), &list, 0);
  for (const CGuiItem& item : list.Items())
    if (item.item) panels.push_back(item.item);
  return panels;
}

// Replaces both lists with the module's present state. Without a module they end up empty, so
// callers that want to keep a stored layout check m_module first.
void CPropertyItems::CaptureLayout() {
  m_records.clear();
  m_orders.clear();
  if (!m_module) return;
  std::unique_ptr<CInstWirelessOut> probe(MakePropertiesProbe());
  for (CInstModuleGui* panel : CollectItemPanels(probe.get())) {
    SPropertyItemRecord record;
    const Gdiplus::PointF pos = panel->GetAreaPos();
    const Gdiplus::RectF& view = panel->GetPanelViewRect();
    record.x = pos.X;
    record.y = pos.Y;
    // The box size is kept in whole units, so a width of 120.9 comes back as 120, while the
    // position and view size keep their fractions.
    record.boxWidth = TruncateToInt(panel->GetBoxWidth());
    record.boxHeight = TruncateToInt(panel->GetBoxHeight());
    record.width = view.Width;
    record.height = view.Height;
    // One byte for each edge bit: a panel with edges 1 and 4 set gives 1, 0, 1, 0.
    for (int k = 0; k < 4; ++k) record.anchorBits[k] = panel->HasFlag(kAnchorBits[k]) ? 1 : 0;
    if (const std::optional<Gdiplus::RectF>& anchors = panel->GetAnchors()) {
      record.hasAnchors = 1;
      record.anchors[0] = anchors->X;
      record.anchors[1] = anchors->Y;
      record.anchors[2] = anchors->Width;
      record.anchors[3] = anchors->Height;
    }
    m_records.push_back(record);
  }
  // A second search of the same output gives the receivers afresh, in search order.
  std::unique_ptr<CInstWirelessOut> again(MakePropertiesProbe());
  m_module->CollectWirelessReceivers(again.get());
  for (CInstWirelessIn* receiver : again->GetReceivers())
    m_orders.push_back(static_cast<int16_t>(receiver ? receiver->GetOrder() : 0));
}

// Puts one stored record back on a panel, the reverse of the loop in CaptureLayout.
void CPropertyItems::ApplyRecord(CInstModuleGui* panel, const SPropertyItemRecord& record) {
  panel->SetAreaPos(Gdiplus::PointF(record.x, record.y));
  panel->SetBoxSize(static_cast<float>(record.boxWidth), static_cast<float>(record.boxHeight));
  const Gdiplus::RectF& view = panel->GetPanelViewRect();
  // Only the size comes from the record; the view keeps its present origin.
  panel->ResizePanel(Gdiplus::RectF(view.X, view.Y, record.width, record.height), true);
  for (int k = 0; k < 4; ++k) panel->SetPanelFlags(false, kAnchorBits[k], record.anchorBits[k] != 0);
  // A record without anchors leaves those the panel already has untouched.
  if (record.hasAnchors)
    panel->SetAnchors(Gdiplus::RectF(record.anchors[0], record.anchors[1], record.anchors[2], record.anchors[3]));
  // Done last, so that the module containing the panel updates from the final geometry.
  if (CInstCustom* module = panel->GetParent()) module->UpdatePanelAndSort();
}

void CPropertyItems::ApplyLayout() {
  if (!m_module) return;
  std::unique_ptr<CInstWirelessOut> probe(MakePropertiesProbe());
  const std::vector<CInstModuleGui*> panels = CollectItemPanels(probe.get());
  // Pairs by position and stops at the shorter list. With three records and two panels the third
  // record is ignored; with more panels than records the extra panels keep their own layout.
  for (size_t i = 0; i < m_records.size() && i < panels.size(); ++i) ApplyRecord(panels[i], m_records[i]);
  // The orders were captured from a fresh probe's receivers, not from the panel list, so they are
  // put back through the same kind of search.
  std::unique_ptr<CInstWirelessOut> again(MakePropertiesProbe());
  m_module->CollectWirelessReceivers(again.get());
  const std::vector<CInstWirelessIn*>& receivers = again->GetReceivers();
  for (size_t i = 0; i < m_orders.size() && i < receivers.size(); ++i)
    if (receivers[i]) receivers[i]->SetOrder(m_orders[i]);
}

// --- Record set -------------------------------------------------------------------------------------

void CPropertyItems::Save(CArchive& ar) {
  // Brings the lists up to date with the user's changes. Without a module, the layout last
  // captured or loaded is written as it stands.
  if (m_module) CaptureLayout();
  ar << static_cast<int32_t>(m_records.size());
  // Fields are written in groups across all records, not record by record, and Load must read them
  // in the same order. Two records of which one has anchors take 4 bytes for the count, 48 for the
  // geometry, 8 for the edge bytes, 2 for the flags and 16 for the anchors, 78 in all, before the
  // orders.
  for (const SPropertyItemRecord& r : m_records) ar << r.x << r.y << r.boxWidth << r.boxHeight << r.width << r.height;
  for (const SPropertyItemRecord& r : m_records) ar << r.anchorBits[0] << r.anchorBits[1] << r.anchorBits[2] << r.anchorBits[3];
  for (const SPropertyItemRecord& r : m_records) ar << r.hasAnchors;
  for (const SPropertyItemRecord& r : m_records)
    if (r.hasAnchors) ar << r.anchors[0] << r.anchors[1] << r.anchors[2] << r.anchors[3];
  ar << static_cast<int32_t>(m_orders.size());
  for (int16_t order : m_orders) ar << order;
}

// Reads into local lists and hands them over at the end. The members are cleared first, so an
// exception on damaged data leaves an empty layout, not a partly read one.
void CPropertyItems::Load(CArchive& ar, int version) {
  m_records.clear();
  m_orders.clear();
  const bool anchors = version >= kAnchorVersion;
  int32_t count = 0;
  ar >> count;
  if (count < 0) ThrowFileCorrupted();
  // Checked before the vector is allocated, so a damaged count cannot ask for a huge block. The
  // size is a minimum, because anchors follow only for records that have them.
  ar.CheckAvailable(static_cast<uint64_t>(count), MinimumRecordSize(version));
  std::vector<SPropertyItemRecord> records(static_cast<size_t>(count));
  for (SPropertyItemRecord& r : records) ar >> r.x >> r.y >> r.boxWidth >> r.boxHeight >> r.width >> r.height;
  if (anchors) {
    for (SPropertyItemRecord& r : records) ar >> r.anchorBits[0] >> r.anchorBits[1] >> r.anchorBits[2] >> r.anchorBits[3];
    for (SPropertyItemRecord& r : records) {
      ar >> r.hasAnchors;
      // Any nonzero byte counts as set, and is stored as 1.
      r.hasAnchors = r.hasAnchors ? 1 : 0;
    }
    for (SPropertyItemRecord& r : records)
      if (r.hasAnchors) ar >> r.anchors[0] >> r.anchors[1] >> r.anchors[2] >> r.anchors[3];
  }
  // The colour editor gained a panel: its first old panel now stands twice, the second one moves
  // to the third place, and the first is reduced to a strip on the right of its old place.
  if (m_owner && m_owner->GetTypeId() == kColorTypeId && records.size() == 2) {
    // Copies, because the list they come from is replaced. If the first panel has x 10 and width
    // 200, the result is a strip at x 210 with width 1, then the old first record at x 10, then
    // the old second.
    const SPropertyItemRecord first = records[0];
    const SPropertyItemRecord second = records[1];
    records = {first, first, second};
    records[0].x += records[0].width;
    records[0].width = 1.0f;
  }
  int32_t orderCount = 0;
  ar >> orderCount;
  if (orderCount < 0) ThrowFileCorrupted();
  ar.CheckAvailable(static_cast<uint64_t>(orderCount), 2);
  std::vector<int16_t> orders(static_cast<size_t>(orderCount));
  for (int16_t& order : orders) ar >> order;
  m_records = std::move(records);
  m_orders = std::move(orders);
  // With no module held, the layout waits in the lists until SetModule applies it.
  if (m_module) ApplyLayout();
}

// --- Values ---------------------------------------------------------------------------------------

void CPropertyItems::L2R_TriggerId(TriggerId id, int index) {
  if (m_module) m_module->L2R_TriggerId(id, index);
}

// This and the getters after it ask the held module by output index, and give null, false, zero or
// an empty string when there is none.
Gdiplus::Bitmap* CPropertyItems::GetBitmap(TriggerId id, int index) {
  return m_module ? m_module->R2L_GetBitmap(id, index) : nullptr;
}
bool CPropertyItems::GetBoolean(TriggerId id, int index) { return m_module && m_module->R2L_GetBoolean(id, index); }
ARGBValue* CPropertyItems::GetColor(TriggerId id, int index) {
  return m_module ? m_module->R2L_GetColor(id, index) : nullptr;
}
float CPropertyItems::GetFloat(TriggerId id, int index) { return m_module ? m_module->R2L_GetFloat(id, index) : 0.0f; }
Gdiplus::Font* CPropertyItems::GetFont(TriggerId id, float scale, int index) {
  return m_module ? m_module->R2L_GetFont(id, scale, index) : nullptr;
}
int32_t CPropertyItems::GetInt(TriggerId id, int index) { return m_module ? m_module->R2L_GetInt(id, index) : 0; }
Gdiplus::Pen* CPropertyItems::GetPen(TriggerId id, float scale, int index) {
  return m_module ? m_module->R2L_GetPen(id, scale, index) : nullptr;
}
CString CPropertyItems::GetString(TriggerId id, int index) {
  return m_module ? m_module->R2L_GetString(id, index) : CString();
}
Gdiplus::StringFormat* CPropertyItems::GetStringFormat(TriggerId id, int index) {
  return m_module ? m_module->R2L_GetStringFormat(id, index) : nullptr;
}

// An owner getter: the empty value for a marked index, the owner's output below its output count,
// else the owner's own getter.
#define TW_READ_OWNER(Name, Result, Empty, OutputCall, OwnCall)                         \
  Result CPropertyItems::ReadOwner##Name(TriggerId id, uint16_t index) {               \
    if ((index & kNoOwnerIndex) || !m_owner) return Empty;                              \
    if (index < m_owner->GetOutputCount()) {                                            \
      CConnectorOut* out = m_owner->GetOutputAt(static_cast<int16_t>(index));           \
      return out ? out->OutputCall : Empty;                                             \
    }                                                                                   \
    return m_owner->OwnCall;                                                            \
  }
// For an owner with two outputs, index 1 reads its second output, index 2 goes to the owner's own
// getter, and 0x8001 gives the empty value. Since marked indices are turned away first, the
// largest one left is 0x7FFF, which fits the int16_t cast.
TW_READ_OWNER(Bitmap, Gdiplus::Bitmap*, nullptr, GetBitmap(id), R2L_GetBitmap(id, index))
TW_READ_OWNER(Boolean, bool, false, GetBoolean(id), R2L_GetBoolean(id, index))
TW_READ_OWNER(Color, ARGBValue*, nullptr, GetColor(id), R2L_GetColor(id, index))
TW_READ_OWNER(Float, float, 0.0f, GetFloat(id), R2L_GetFloat(id, index))
TW_READ_OWNER(Int, int32_t, 0, GetInt(id), R2L_GetInt(id, index))
TW_READ_OWNER(String, CString, CString(), GetString(id), R2L_GetString(id, index))
TW_READ_OWNER(StringFormat, Gdiplus::StringFormat*, nullptr, R2L_GetStringFormat(id), R2L_GetStringFormat(id, index))
#undef TW_READ_OWNER

Gdiplus::Font* CPropertyItems::ReadOwnerFont(TriggerId id, float scale, uint16_t index) {
  // The same three-way choice as in the macro, with the scale passed on to whichever getter
  // answers.
  if ((index & kNoOwnerIndex) || !m_owner) return nullptr;
  if (index < m_owner->GetOutputCount()) {
    CConnectorOut* out = m_owner->GetOutputAt(static_cast<int16_t>(index));
    return out ? out->R2L_GetFont(id, scale) : nullptr;
  }
  return m_owner->R2L_GetFont(id, scale, index);
}

Gdiplus::Pen* CPropertyItems::ReadOwnerPen(TriggerId id, float scale, uint16_t index) {
  if ((index & kNoOwnerIndex) || !m_owner) return nullptr;
  if (index < m_owner->GetOutputCount()) {
    CConnectorOut* out = m_owner->GetOutputAt(static_cast<int16_t>(index));
    return out ? out->R2L_GetPen(id, scale) : nullptr;
  }
  return m_owner->R2L_GetPen(id, scale, index);
}

// Without an owner the value is dropped.
void CPropertyItems::SetOwnerValue(TriggerId id, int index) {
  if (m_owner) m_owner->SetPropertyValue(id, index);
}
