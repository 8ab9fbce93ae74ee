/*
 * Gives a whole inner schematic the shape of a single primitive. Entry i of a boundary list, outer
 * connector i and the index stored in both stand for one pin, and SortBoundaryPrimitives keeps
 * them in step. Link messages reaching an outer pin go on to the matching boundary, and the two
 * sync methods make the data types inside and outside agree. Save and Load share one sequential
 * record, so a field changed in one must change in the other. Load sorts the boundaries first,
 * then syncs their types, then sizes the box. Error marks climb through the parents, while sync
 * ids are counted downwards from the root module.
 */
#include "engine/modules/InstCustom.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/moduletypes/BoundaryTypes.h"
#include "engine/moduletypes/InstMHelp.h"
#include "engine/modules/AutoPanelSets.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/moduletypes/ModulePropertyHooks.h"
#include "engine/component/Link.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "engine/component/RuntimeContext.h"
#include "engine/moduletypes/SaveProgress.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "resources/EmbeddedResources.h"

namespace {

// Set only while a module reader synchronises the boundary types of a module it has just read.
thread_local bool t_moduleLoadPass = false;

class ModuleLoadPass {
 public:
  // The earlier value is kept and put back, not simply set to false, so a pass opened inside
  // another does not end the outer one. The destructor also runs when a sync throws, so the flag
  // cannot stay set for later edits on this thread.
  ModuleLoadPass() : m_previous(t_moduleLoadPass) { t_moduleLoadPass = true; }
  ~ModuleLoadPass() { t_moduleLoadPass = m_previous; }
  // A copy would restore the flag a second time, at the end of its own life.
  ModuleLoadPass(const ModuleLoadPass&) = delete;
  ModuleLoadPass& operator=(const ModuleLoadPass&) = delete;

 private:
  bool m_previous;
};

// Panel modes of the module record.
constexpr uint8_t kPanelProperties = 1;
constexpr uint8_t kPanelPropertiesWithFront = 3;

// A text with a single "%d" and the number in its place; empty when the text is not of that form.
std::string WithNumber(const std::string& text, int number) {
  const size_t at = text.find('%');
  // Only one plain "%d" is accepted: "Module %d" with 7 gives "Module 7", while "%d%%" or "%s"
  // gives an empty text. The text is never used as a printf format, so a wrong table entry cannot
  // read arguments that are not there.
  if (at == std::string::npos || text.compare(at, 2, "%d") != 0 || text.find('%', at + 2) != std::string::npos)
    return std::string();
  return text.substr(0, at) + std::to_string(number) + text.substr(at + 2);
}

TW_SHOWN_TEXT(19258);
TW_SHOWN_TEXT(19259);

// The text of a string id with the number in it, or the fallback when the table has no such text.
std::string ResourceText(unsigned stringId, const char* fallback, int number) {
  const std::string text = WithNumber(LoadResString(stringId), number);
  // A table text without a proper "%d" also takes the fallback, because WithNumber answers it with
  // an empty string.
  return text.empty() ? WithNumber(fallback, number) : text;
}

bool IsStreamOrMono(int type) { return type == CT_Mono || type == CT_Stream; }

// Compares pointers and does not delete the item; an item that is not in the list changes nothing.
template <typename T>
void EraseFirst(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Orders boundary entries with their module connectors by the entries' rectangles: top to
// bottom, then left to right, keeping the order of equal places.
template <typename Entry, typename Connector>
void SortPairs(std::vector<Entry*>& entries, std::vector<Connector*>& connectors) {
  // Nulls go first because GetRect is called on the entries below. Pairs are then matched by
  // position alone, so entry i and connector i must already belong together.
  entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
  connectors.erase(std::remove(connectors.begin(), connectors.end(), nullptr), connectors.end());
  // With lists of unequal length only the common front part is sorted; the surplus stays at the
  // tail in its old order.
  const size_t n = std::min(entries.size(), connectors.size());
  struct Pair {
    Entry* entry;
    Connector* connector;
    Gdiplus::RectF rect;
  };
  std::vector<Pair> sorted;
  sorted.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    Pair pair{entries[i], connectors[i], entries[i]->GetRect(1.0f)};
    // Looks for the first placed pair that lies strictly after the new one, so an equal place goes
    // behind those already there. Tops of 5, 2 and 5 with the same left edge come out as the
    // second, the first and the third entry.
    auto at = std::find_if(sorted.begin(), sorted.end(), [&](const Pair& placed) {
      return placed.rect.Y > pair.rect.Y || (placed.rect.Y == pair.rect.Y && placed.rect.X > pair.rect.X);
    });
    sorted.insert(at, pair);
  }
  // Written back only now, because the loop above still reads both lists by their old positions.
  for (size_t i = 0; i < n; ++i) {
    entries[i] = sorted[i].entry;
    connectors[i] = sorted[i].connector;
  }
}

}  // namespace

// Null when the synth has no engine services or when they do not implement IModuleEngine, so
// callers test the result before using it.
IModuleEngine* GetModuleEngine(CSynth* synth) { return dynamic_cast<IModuleEngine*>(GetEngineServices(synth)); }

bool CInstCustom::IsModuleLoadPass() { return t_moduleLoadPass; }

// Type ids 542 and 543 are handed to the base class as 1, the same type word that Save writes, so
// the base cannot tell such a module from a plain one.
CInstCustom::CInstCustom(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId == 542 || typeId == 543 ? 1 : typeId), synth, parent,
            static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_pSynth(synth),
      m_pContents(new CSchematicContents(this)) {
  m_zoom = EngineSettings().GetDefaultZoom();  // a new module's view zoom
  AddToModuleNotifyList();
}

CInstCustom::~CInstCustom() {
  if (IModuleEngine* engine = GetModuleEngine(m_pSynth)) engine->ForgetExportSettings(this);
  // The removal notices are sent only while the engine keeps running; during its shutdown they are
  // left out.
  if (!IsEngineClosing()) {
    OnRemove();
    RemoveFromModuleNotifyList();
  }
  // From here on SetErrorInside and ClearErrorInside return at once, so children leaving with the
  // contents cannot make this module search a list that is being taken apart.
  m_destroying = true;
  // The sets go first: the panels leaving with the contents must not switch them on again.
  m_pAutoFrontPanelSet.reset();
  m_pAutoPropertiesSet.reset();
  delete m_pContents;
  m_pContents = nullptr;
}

// --- Module record ---------------------------------------------------------------------------

void CInstCustom::Save(CArchive& ar) {
  IEngineServices* engine = GetEngine();
  // A cancelled save writes nothing at all for this module, and Load likewise reads nothing once
  // the operation is cancelled.
  if (engine && engine->IsSaveCancelled()) return;
  // The type word of the record. Load does not read it back: its caller must have consumed it
  // already, as LoadFromModuleResource does.
  ar << static_cast<uint16_t>(1);
  ar << m_zoom << m_viewX << m_viewY;
  ar << GetLabel();
  SavePosition(ar, GetX(), GetY());
  m_pContents->Save(ar);
  ar << m_boxWidth << m_boxHeight;
  // Bit 1 says that a sync id follows, bit 2 that an error lies inside. A module with sync id 7
  // and an error writes 3 and then the 7; without a sync id the field is left out of the record.
  ar << static_cast<uint8_t>((m_syncId != 0 ? 1 : 0) | (m_errorInside ? 2 : 0));
  if (m_syncId != 0) ar << m_syncId;
  ar << GetPanelMode();
  const bool frontSet = IsAutoFrontPanelActive();
  ar << static_cast<uint8_t>(frontSet ? 1 : 0);
  if (frontSet) m_pAutoFrontPanelSet->Save(ar);
  const bool propertiesSet = IsAutoPropertiesActive();
  ar << static_cast<uint8_t>(propertiesSet ? 1 : 0);
  if (propertiesSet) m_pAutoPropertiesSet->Save(ar);
  ar << static_cast<uint8_t>((m_propertiesPinned ? 1 : 0) | (m_purgeable ? 2 : 0));
  const bool propertiesMode = IsShowingPropertiesPanel();
  if (propertiesMode) ar << m_propertiesShiftX << m_propertiesShiftY;
  // Asks the loader to queue this module for relinking. A shown properties panel is enough by
  // itself; otherwise the first input with a fixed stream type sets it and ends the loop.
  bool relink = propertiesMode;
  if (engine) {
    for (size_t i = 0; i < m_inputBoundaries.size() && !relink; ++i) relink = InputHasFixedStreamType(static_cast<int>(i));
  }
  ar << static_cast<uint8_t>(relink ? 1 : 0);
  AdvanceProgressAfterSave();
}

void CInstCustom::Load(CArchive& ar, int version) {
  IEngineServices* engine = GetEngine();
  if (engine && engine->IsSaveCancelled()) return;
  CString label;
  ar >> m_zoom >> m_viewX >> m_viewY >> label;
  // The qualified call reaches the base version directly, so no override of SetLabel acts on a
  // module whose record is only partly read.
  CInst::SetLabel(label);
  uint16_t x = 0;
  uint16_t y = 0;
  LoadPosition(ar, version < 121, &x, &y);
  SetPosition(x, y);
  m_pContents->Load(ar, version);
  ar >> m_boxWidth >> m_boxHeight;
  uint8_t marks = 0;
  ar >> marks;
  m_errorInside = (marks & 2) != 0;
  if (marks & 1) ar >> m_syncId;
  uint8_t panelMode = 0;
  ar >> panelMode;
  uint8_t autoFront = 0;
  ar >> autoFront;
  if (autoFront != 0) {
    CAutoFrontPanelSet* set = AutoFrontPanelSetForLoad();
    set->Load(ar, version);
    // Placed after the receivers a View output numbered already.
    if (engine && !engine->IsCollectingRelinks()) {
      CInstWirelessIn* input = set->GetWirelessIn();
      // The sum is formed as an int and capped at 65535, so the bump cannot carry an order past
      // the largest 16-bit value.
      input->SetOrder(std::min<int>(input->GetOrder() + CInstWirelessIn::kOrderBump, 0xFFFF));
    }
  }
  uint8_t autoProperties = 0;
  ar >> autoProperties;
  if (autoProperties != 0) AutoPropertiesSetForLoad()->Load(ar, version);
  ApplyPanelMode(panelMode);
  uint8_t fieldFlags = 0;
  ar >> fieldFlags;
  m_propertiesPinned = (fieldFlags & 1) != 0;
  m_purgeable = (fieldFlags & 2) != 0;
  // The writer stores the shift bytes exactly when it stores a properties panel mode.
  if (panelMode == kPanelProperties || panelMode == kPanelPropertiesWithFront) ar >> m_propertiesShiftX >> m_propertiesShiftY;
  // Must come before the type sync, which takes outer connector i as the partner of boundary entry
  // i.
  SortBoundaryPrimitives();
  {
    // A boundary that was just read may have no links on either side yet. Without the pass the
    // sync would take it for an unused one, clear its stored flags and turn its type back to
    // CT_Template.
    ModuleLoadPass pass;
    SyncInputTypes();
    SyncOutputTypes();
  }
  // SetSize rounds up and takes the 2 off again, so the fraction is cut here. A panel width of
  // 10.7 becomes 10, is passed as 12 and ends as 10; uncut, 12.7 would round up to 13 and the box
  // would grow to 11.
  const float width = m_pCurrentPanel ? std::trunc(m_pCurrentPanel->GetBoxWidth()) : static_cast<float>(m_boxWidth);
  const float height = m_pCurrentPanel ? std::trunc(m_pCurrentPanel->GetBoxHeight()) : static_cast<float>(m_boxHeight);
  SetSize(Gdiplus::SizeF(width + 2.0f, height));
  // Records up to version 100 end before this byte, so reading it there would take a byte from
  // whatever follows.
  if (version > 100) {
    uint8_t relink = 0;
    ar >> relink;
    if (relink != 0 && engine) QueueForRelink();
  }
  AdvanceProgressAfterLoad(version);
}

void CInstCustom::AdvanceProgressAfterSave() {
  IEngineServices* engine = GetEngine();
  CSaveProgress* progress = GetSaveProgressOf(m_pSynth);
  if (!engine || !progress || progress->IsCancelled()) return;
  CRuntimeContext* context = engine->GetRuntimeContext();
  // No progress step is made while the runtime context is counting; a missing context is treated
  // as not counting.
  if (context && context->IsCounting()) return;
  progress->Advance(1);
}

void CInstCustom::AdvanceProgressAfterLoad(int version) {
  IEngineServices* engine = GetEngine();
  CSaveProgress* progress = GetSaveProgressOf(m_pSynth);
  if (!engine || !progress || progress->IsCancelled()) return;
  if (version < 132) {
    // Below version 132 the module advances for its direct children as well as itself: four
    // children give 5 steps. From 132 on it counts only itself. The contents must be loaded by now
    // for the child count to be right.
    progress->Advance(m_pContents->GetChildCount() + 1);
    return;
  }
  CRuntimeContext* context = engine->GetRuntimeContext();
  if (!context || !context->IsCounting()) progress->Advance(1);
}

void CInstCustom::LoadFromModuleResource(int id) {
  // Built-in modules relink at once, not through the load's relink queue.
  IEngineServices* engine = GetEngine();
  IModuleEngine* moduleEngine = GetModuleEngine(m_pSynth);
  const bool collecting = engine && engine->IsCollectingRelinks();
  if (moduleEngine) moduleEngine->SetCollectingRelinks(false);
  struct Restore {
    IModuleEngine* engine;
    bool collecting;
    // Works as a destructor so that the collecting state also comes back when one of the throws
    // below, or the load itself, leaves the method early.
    ~Restore() {
      if (engine) engine->SetCollectingRelinks(collecting);
    }
  } restore{moduleEngine, collecting};
  EmbeddedResource resource{nullptr, 0};
  if (!FindEmbeddedResource("MODULE", static_cast<unsigned>(id), &resource)) {
    throw CTextException(ResourceText(19258, "Built-in module %d was not found", id));
  }
  // Eight bytes is the header read below: four for the size, two for the version and two for the
  // type.
  if (!resource.data || resource.size < 8) {
    throw CTextException(ResourceText(19259, "Built-in module %d could not be loaded", id));
  }
  CMemFile file(resource.data, resource.size);
  CArchive ar(&file, CArchive::load);
  uint32_t size = 0;
  uint16_t version = 0;
  uint16_t type = 0;
  ar >> size >> version >> type;  // the size and the type are not used
  ar.SetFileVersion(version);
  // The module record itself, also for a module class whose own Load reads a different record.
  CInstCustom::Load(ar, version);
  // The id stored in the resource is dropped, so that modules made from the same resource, or
  // others that happen to carry that id, are not counted as synced copies.
  m_syncId = 0;
  // Collecting is switched off at this point, so the base class refresh runs now instead of being
  // skipped.
  RefreshLinks();
}

// --- Editor operations -----------------------------------------------------------------------

void CInstCustom::DetachLinks() {
  // Runs while the links are still in place. ReattachLinks goes the opposite way and restores the
  // links before it calls OnInsert.
  OnRemove();
  CInst::DetachLinks();
  RemoveFromModuleNotifyList();
}

void CInstCustom::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstCustom::OnRemove() {
  if (IModuleEngine* engine = GetModuleEngine(m_pSynth)) engine->ClearCurrentModule(this);
  if (GetEngine() && IsEditorRunMode()) {
    // Iterates over a copy, because a notified primitive may call RemoveFromRemovalNotifyList and
    // so change the list during the loop.
    const std::vector<CInst*> list = m_notifyList;
    for (CInst* inst : list) inst->OnRemove();
  }
  if (m_errorInside && GetParent()) GetParent()->ClearErrorInside();
}

void CInstCustom::OnInsert() {
  if (GetEngine() && IsEditorRunMode()) {
    const std::vector<CInst*> list = m_notifyList;
    for (CInst* inst : list) inst->OnInsert();
  }
  if (m_errorInside && GetParent()) GetParent()->SetErrorInside();
}

void CInstCustom::AddToRemovalNotifyList(CInst* inst) {
  // Keeps each primitive in the list once, so it gets one notice per removal and a single
  // RemoveFromRemovalNotifyList takes it out completely.
  if (std::find(m_notifyList.begin(), m_notifyList.end(), inst) == m_notifyList.end()) m_notifyList.push_back(inst);
}

void CInstCustom::RemoveFromRemovalNotifyList(CInst* inst) { EraseFirst(m_notifyList, inst); }

bool CInstCustom::InputHasFixedStreamType(int i) const {
  return i >= 0 && i < static_cast<int>(m_inputBoundaries.size()) && m_inputBoundaries[i] &&
         m_inputBoundaries[i]->HasFixedStreamType();
}

void CInstCustom::RelinkFixedStreamInputs() {
  for (int i = 0; i < static_cast<int>(m_inputBoundaries.size()); ++i) {
    // Each input needs a fresh trigger id. L2R_ReLink2 remembers the last id in one field for the
    // whole module, so a shared id would be dropped from the second fixed stream input on.
    if (InputHasFixedStreamType(i)) L2R_ReLink2(NewTriggerId(), i);
  }
}

void CInstCustom::RefreshLinks() {
  IEngineServices* engine = GetEngine();
  // While relinks are being collected the base class refresh is left out, but fixed stream inputs
  // still announce their type below. Without an engine only the base refresh runs, plus the
  // property modules if their panel is shown.
  if (!engine || !engine->IsCollectingRelinks()) CInst::RefreshLinks();
  if (engine) RelinkFixedStreamInputs();
  if (IsShowingPropertiesPanel()) RefreshPropertyModules();
}

void CInstCustom::RefreshLinksGuarded() {
  IEngineServices* engine = GetEngine();
  if (engine) engine->RaiseSuspend();
  // A copy, so the loop does not depend on the child list staying unchanged while the children
  // refresh.
  const std::vector<CInst*> children = m_pContents->GetChildren();
  for (CInst* child : children)
    if (child) child->RefreshLinksGuarded();
  if (engine) {
    // Done after the children and still inside the suspension, which is lowered only when both are
    // finished.
    RelinkFixedStreamInputs();
    engine->LowerSuspend();
  }
}

void CInstCustom::SetSize(Gdiplus::SizeF size) {
  // A size read from a damaged file may be huge or not a number: keep the conversion defined.
  auto whole = [](float v) { return static_cast<int32_t>(std::ceil(std::isfinite(v) ? std::clamp(v, 0.0f, 1.0e6f) : 0.0f)); };
  // The asked width includes the 2 units that GetRect adds to the left of the box. A width of 12.3
  // rounds up to 13 and leaves 11; zero, negative and non-finite widths all end at the minimum of
  // 2.
  const int32_t w = std::max(whole(size.Width) - 2, 2);
  if (m_pCurrentPanel) {
    // The shown panel takes the size asked for.
    m_pCurrentPanel->SetBoxSize(static_cast<float>(w), static_cast<float>(std::max(whole(size.Height), MinimumBoxHeight())));
    m_pCurrentPanel->UpdatePanelArea();
  } else {
    // The plain box is three units high (or as high as its connectors need).
    m_boxWidth = w;
    m_boxHeight = std::max(3, MinimumBoxHeight());
  }
  // Needed after a change of width, since the output pins are placed from the right edge; it also
  // raises the height if the connectors need more.
  SortBoundaryPrimitives();
}

Gdiplus::RectF CInstCustom::GetRect(float scale) {
  // Starts 2 units left of the position, which leaves room for the input pins at x offset -1. With
  // x 10 and a box width of 5 the rectangle runs from 8 to 15.
  return Gdiplus::RectF((GetX() - 2.0f) * scale, GetY() * scale, (GetBoxWidth() + 2.0f) * scale, GetBoxHeight() * scale);
}

Gdiplus::RectF CInstCustom::GetLabelRect(Gdiplus::PointF point) {
  return Gdiplus::RectF(point.X - 1.0f, point.Y - 1.5f, GetBoxWidth(), 2.0f);
}

bool CInstCustom::IsInputProcessActive(CMonoSoundProcess* process, int i) {
  if (i < 0 || i >= static_cast<int>(m_inputBoundaries.size()) || !m_inputBoundaries[i]) return false;
  // An outer input continues at the boundary's output inside the module, so the question changes
  // sides here; for an outer output it changes the other way.
  return m_inputBoundaries[i]->IsOutputProcessActive(process, 0);
}

bool CInstCustom::IsOutputProcessActive(CMonoSoundProcess* process, int i) {
  if (i < 0 || i >= static_cast<int>(m_outputBoundaries.size()) || !m_outputBoundaries[i]) return false;
  return m_outputBoundaries[i]->IsInputProcessActive(process, ModuleOutPins::In::kInside);
}

void CInstCustom::OnRecompileRequest() {
  for (CInst* child : m_pContents->GetChildren())
    if (child && child->IsModule()) child->OnRecompileRequest();
}

void CInstCustom::TreeNotify() {
  for (CInst* child : m_pContents->GetChildren())
    if (child) child->TreeNotify();
}

// --- Boundary order ----------------------------------------------------------------------------

void CInstCustom::SortBoundaryPrimitives() {
  // Pin numbers follow the places of the boundaries in the inner schematic, so moving a boundary
  // above another one swaps their outer pins, and each connector travels with its boundary.
  SortPairs(m_inputBoundaries, Inputs());
  for (int i = 0; i < static_cast<int>(std::min(m_inputBoundaries.size(), Inputs().size())); ++i) {
    Inputs()[i]->SetIndex(i);
    m_inputBoundaries[i]->SetModuleInIndex(static_cast<int16_t>(i));
    // Pins stand two units apart, beginning at 2: inputs 0, 1 and 2 get the offsets 2, 4 and 6.
    Inputs()[i]->SetPinOffset(-1, static_cast<int16_t>(2 * i + 2));
  }
  SortPairs(m_outputBoundaries, Outputs());
  for (int i = 0; i < static_cast<int>(std::min(m_outputBoundaries.size(), Outputs().size())); ++i) {
    Outputs()[i]->SetIndex(i);
    m_outputBoundaries[i]->SetModuleOutIndex(static_cast<int16_t>(i));
    // The clamp keeps the value inside int16_t whatever width the panel reports. A box 11 wide
    // puts its output pins at offset 10.
    Outputs()[i]->SetPinOffset(static_cast<int16_t>(static_cast<int>(std::clamp(GetBoxWidth(), -30000.0f, 30000.0f)) - 1),
                               static_cast<int16_t>(2 * i + 2));
  }
  const int minimum = MinimumBoxHeight();
  if (!m_pCurrentPanel) {
    // The height is only ever raised here, so removing connectors does not shrink a box that was
    // made larger.
    m_boxHeight = std::max(m_boxHeight, minimum);
  } else if (m_pCurrentPanel->GetBoxHeight() < static_cast<float>(minimum)) {
    m_pCurrentPanel->SetBoxSize(m_pCurrentPanel->GetBoxWidth(), static_cast<float>(minimum));
    m_pCurrentPanel->UpdatePanelArea();
  }
}

CConnectorIn* CInstCustom::FindInputConnectorOfBoundary(const CInstAllIn* boundary) {
  // Searches by identity instead of trusting the index the boundary stores. The result is null
  // when the boundary is not in this module's list.
  for (size_t i = 0; i < m_inputBoundaries.size(); ++i)
    if (m_inputBoundaries[i] == boundary) return GetInput(static_cast<int>(i));
  return nullptr;
}

CConnectorOut* CInstCustom::FindOutputConnectorOfBoundary(const CInstAllOut* boundary) {
  for (size_t i = 0; i < m_outputBoundaries.size(); ++i)
    if (m_outputBoundaries[i] == boundary) return GetOutputAt(static_cast<int16_t>(i));
  return nullptr;
}

CConnectorIn* CInstCustom::OutputBoundaryInput(int i) const {
  // A wrong index or an empty entry gives null, which the callers turn into a neutral value or a
  // silent return. A non-null result therefore also proves that m_outputBoundaries[i] may be used.
  if (i < 0 || i >= static_cast<int>(m_outputBoundaries.size()) || !m_outputBoundaries[i]) return nullptr;
  return m_outputBoundaries[i]->GetInput(ModuleOutPins::In::kInside);
}

CConnectorOut* CInstCustom::InputBoundaryOutput(int i) const {
  if (i < 0 || i >= static_cast<int>(m_inputBoundaries.size()) || !m_inputBoundaries[i]) return nullptr;
  return m_inputBoundaries[i]->GetOutputAt(ModuleInPins::Out::kInside);
}

// --- Links ---------------------------------------------------------------------------------------

CLink* CInstCustom::LinkConnectors(CConnectorOut* output, CConnectorIn* input) {
  auto* link = new CLink(this);
  link->SetTarget(input);
  link->SetSource(output);
  m_pContents->AddLink(link);
  return link;
}

CLink* CInstCustom::LinkChildren(CInst* source, int output, CInst* target, int input) {
  if (!source || !target || output < 0 || input < 0) return nullptr;
  // The bounds are checked before the cast to int16_t below, so a too large output number cannot
  // wrap round to a valid pin.
  if (output >= source->GetOutputCount() || input >= target->GetInputCount()) return nullptr;
  return LinkConnectors(source->GetOutputAt(static_cast<int16_t>(output)), target->GetInput(input));
}

bool CInstCustom::HasInstrumentConnectors() {
  if (GetInputCount() != 1 || GetOutputCount() != 2) return false;
  return GetInput(0)->GetDataType() == CT_Midi && IsStreamOrMono(GetOutputAt(0)->GetDataType()) &&
         IsStreamOrMono(GetOutputAt(1)->GetDataType());
}

bool HasOnlyStreamConnectors(CInst* inst) {
  if (!inst || inst->GetInputCount() < 1 || inst->GetOutputCount() < 1) return false;
  // The other stream types, such as CT_StreamBoolean and CT_StreamDouble, do not count here, and a
  // single connector of another type is enough to refuse.
  auto ok = [](int type) { return type == CT_Mono || type == CT_Stream || type == CT_Midi; };
  for (CConnectorIn* in : inst->GetInputs())
    if (!ok(in->GetDataType())) return false;
  for (CConnectorOut* out : inst->GetOutputs())
    if (!ok(out->GetDataType())) return false;
  return true;
}

// --- IModuleServices -----------------------------------------------------------------------------

bool CInstCustom::ContainsChild(const CInst* inst) const { return m_pContents && m_pContents->Contains(inst); }
// The null tests in these services make a module without contents, such as one whose destructor
// has already deleted them, look empty.
int CInstCustom::GetChildCount() const { return m_pContents ? m_pContents->GetChildCount() : 0; }
CInst* CInstCustom::GetChildAt(int index) const { return m_pContents ? m_pContents->GetChildAt(index) : nullptr; }
void CInstCustom::AddLinkToContents(CLink* link) {
  if (m_pContents) m_pContents->AddLink(link);
}
void CInstCustom::RemoveLinkFromContents(CLink* link) {
  if (m_pContents) m_pContents->RemoveLink(link);
}

// --- Error marks ---------------------------------------------------------------------------------

void CInstCustom::QueueOwnRedraw() {
  if (!IsInCurrentModule()) return;
  if (IModuleEngine* engine = GetModuleEngine(m_pSynth)) engine->QueueViewRedraw(this, Gdiplus::RectF(), 1);
}

void CInstCustom::SetErrorInside() {
  // Stops at the first module that is already marked, because its own parents were told when its
  // mark was set.
  if (m_errorInside || m_destroying) return;
  m_errorInside = true;
  if (GetParent()) GetParent()->SetErrorInside();
  QueueOwnRedraw();
}

bool CInstCustom::ChildErrorRemains() const {
  for (CLink* link : m_pContents->GetLinks())
    if (link->HasFlag(CLink::TriggerLimitReached) || link->HasFlag(CLink::ValueLimitReached)) return true;
  for (CInst* child : m_pContents->GetChildren())
    if (child && child->HasError()) return true;
  return false;
}

void CInstCustom::ClearErrorInside() {
  // The mark stays while any link has reached a limit or any other child still has an error, so
  // clearing one of several errors changes nothing.
  if (!m_errorInside || m_destroying || ChildErrorRemains()) return;
  // The own mark goes before the parent is told, since the parent asks its children for errors in
  // its own ChildErrorRemains.
  m_errorInside = false;
  if (GetParent()) GetParent()->ClearErrorInside();
  QueueOwnRedraw();
}

// --- Searches ------------------------------------------------------------------------------------

CInst* CInstCustom::FindChildByTypeRecursive(int typeId) const {
  for (CInst* child : m_pContents->GetChildren()) {
    if (!child) continue;
    // Tests a child before looking inside it, so the result is the first match in depth-first
    // order, and a module of the wanted type is returned itself.
    if (child->GetTypeId() == typeId) return child;
    if (child->IsModule()) {
      if (CInst* found = static_cast<CInstCustom*>(child)->FindChildByTypeRecursive(typeId)) return found;
    }
  }
  return nullptr;
}

void CInstCustom::CollectChildrenOfType(InstList& list, int typeId) const { m_pContents->CollectChildrenOfType(list, typeId); }

void CInstCustom::CollectChildren(InstList& list) const {
  for (CInst* child : m_pContents->GetChildren()) {
    if (!child) continue;
    // A module with "(T)" in its label is replaced by its children, at every level of nesting.
    // Other modules are listed as one entry and not opened.
    if (child->IsModule() && child->GetLabel().Find("(T)") >= 0)
      static_cast<CInstCustom*>(child)->CollectChildren(list);
    else
      list.push_back(child);
  }
}

void CInstCustom::RefreshPropertyModules() {
  for (CInst* child : m_pContents->GetChildren()) {
    if (!child) continue;
    // Tested first, so a module that is itself a property triggers its own items and its children
    // are not visited.
    if (child->IsProperty())
      child->TriggerPropertyItems();
    else if (child->IsModule())
      static_cast<CInstCustom*>(child)->RefreshPropertyModules();
  }
}

CInstPresetManager* CInstCustom::FindPresetManager() const {
  // The module's own manager wins over those in inner modules; after that the first one found
  // depth first is taken.
  if (m_pPresetManager) return m_pPresetManager;
  for (CInst* child : m_pContents->GetChildren()) {
    if (!child || !child->IsModule()) continue;
    if (CInstPresetManager* found = static_cast<CInstCustom*>(child)->FindPresetManager()) return found;
  }
  return nullptr;
}

CInstMHelp* CInstCustom::FindModuleHelp() const {
  // Only direct children count: a help primitive inside an inner module belongs to that module.
  // The matching type id is what makes the cast valid.
  for (CInst* child : m_pContents->GetChildren())
    if (child && child->GetTypeId() == CInstMHelp::kTypeId) return static_cast<CInstMHelp*>(child);
  return nullptr;
}

CString CInstCustom::GetModuleHelpText() const {
  CInstMHelp* help = FindModuleHelp();
  return help ? help->GetHelpText() : CString();
}

CInst* CInstCustom::FindSynthFocusChild(bool second) {
  IModuleEngine* engine = GetModuleEngine(m_pSynth);
  if (!engine) return nullptr;
  CInst* inst = engine->GetSelectionPointer(second);
  if (!inst) return nullptr;
  if (m_pContents->Contains(inst)) return inst;
  CInstCustom* parent = inst->GetParent();
  // Also accepts a selection one level down, inside a module that is a direct child. The selected
  // primitive itself is returned, not that module; anything deeper gives null.
  return parent && m_pContents->Contains(parent) ? inst : nullptr;
}

// --- Sync ids ------------------------------------------------------------------------------------

int CInstCustom::CountModulesWithSyncId(int16_t id, const CInstCustom* skip) const {
  int count = 0;
  for (CInst* child : m_pContents->GetChildren()) {
    // Skipping a module also skips everything inside it, because the recursion below is not
    // reached.
    if (!child || !child->IsModule() || child == skip) continue;
    auto* module = static_cast<CInstCustom*>(child);
    if (module->m_syncId == id) ++count;
    count += module->CountModulesWithSyncId(id, skip);
  }
  return count;
}

int CInstCustom::CountSyncedCopies() {
  if (m_syncId <= 0) return 0;
  // Begins with the module itself, which the search from the root leaves out: two other modules
  // with the same id give 3. While dragging, or when this is the root, the answer stays 1.
  int count = 1;
  IModuleEngine* engine = GetModuleEngine(m_pSynth);
  CInstCustom* root = engine ? engine->GetRootModule() : nullptr;
  if (root && !m_dragging && root != this) count += root->CountModulesWithSyncId(m_syncId, this);
  return count;
}

bool CInstCustom::HasSyncedCopies() {
  IModuleEngine* engine = GetModuleEngine(m_pSynth);
  CInstCustom* root = engine ? engine->GetRootModule() : nullptr;
  return HasSyncedCopyIn(root);
}

bool CInstCustom::HasSyncedCopyIn(CInstCustom* module) {
  if (!module || !GetEngine() || m_syncId <= 0 || module == this) return false;
  return module->CountModulesWithSyncId(m_syncId, this) > 0;
}

void CInstCustom::ClearSyncIds() {
  m_syncId = 0;
  for (CInst* child : m_pContents->GetChildren())
    if (child && child->IsModule()) static_cast<CInstCustom*>(child)->ClearSyncIds();
}

// --- Crossing into the module ----------------------------------------------------------------
// An operation at output i goes to the input connector of output-boundary entry i; an operation
// at input i to the output connector of input-boundary entry i. Without that connector the
// operation gives its neutral value.

// Written by hand below.
#define TW_BY_HAND_CInstCustom_R2L_InitData TW_BY_HAND
#define TW_BY_HAND_CInstCustom_R2L_SetInOutType TW_BY_HAND
#define TW_BY_HAND_CInstCustom_L2R_ReLink2 TW_BY_HAND

// The message family chooses the direction. A request arriving at outer output i enters through
// that output boundary's inner input; a notice arriving at outer input i goes on from that input
// boundary's inner output. Messages marked TW_BY_HAND get no body here, so each of those needs its
// own definition.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                                 \
  TW_LM_CROSS_##crossing(TW_LM_REQUEST_##family(TW_LM_UNLESS_BY_HAND(CInstCustom,                          \
      TW_LM_NAME(family, name), result CInstCustom::TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) { \
        CConnectorIn* way = OutputBoundaryInput(i);                                                        \
        return way ? way->TW_LM_SLOT(family, name) args : LinkNeutral<result>();                           \
      }))                                                                                                  \
  TW_LM_NOTICE_##family(TW_LM_UNLESS_BY_HAND(CInstCustom,                                                  \
      TW_LM_NAME(family, name), result CInstCustom::TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) { \
        CConnectorOut* way = InputBoundaryOutput(i);                                                       \
        return way ? way->TW_LM_SLOT(family, name) args : LinkNeutral<result>();                           \
      })))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

void CInstCustom::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) {
  CConnectorIn* c = OutputBoundaryInput(i);
  if (!c) return;
  // The boundary gets the process before the request goes further in, so it already holds it while
  // the inner schematic answers.
  m_outputBoundaries[i]->SetSoundProcess(process);
  c->R2L_InitData(id, process);
}
void CInstCustom::R2L_CaptureMouse(TriggerId id, CLink*, int i) {
  if (CConnectorIn* c = OutputBoundaryInput(i)) c->R2L_CaptureMouse(id);
}
void CInstCustom::R2L_SetInOutType(TriggerId id, int type, int i) {
  if (i < 0 || i >= static_cast<int>(m_outputBoundaries.size()) || !m_outputBoundaries[i]) return;
  // Goes to the boundary primitive itself rather than straight to its inner connector, so the
  // boundary takes part in the type change.
  m_outputBoundaries[i]->R2L_SetInOutType(id, type, i);
}
void CInstCustom::L2R_TriggerId(TriggerId id, int i) {
  if (CConnectorOut* c = InputBoundaryOutput(i)) c->Trigger(id);
}
void CInstCustom::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                 const Gdiplus::RectF* clip) {
  if (CConnectorOut* c = InputBoundaryOutput(i)) c->L2R_TriggerId4(stamp, g, x, y, scale, clip);
}
void CInstCustom::L2R_SetNProgs(int32_t count, int i, int32_t reset) {
  if (CConnectorOut* c = InputBoundaryOutput(i)) c->L2R_SetNProgs(count, reset);
}
void CInstCustom::L2R_SetCurrentProg(int32_t program, int i, int32_t flag) {
  if (CConnectorOut* c = InputBoundaryOutput(i)) c->L2R_SetCurrentProg(program, flag);
}
void CInstCustom::L2R_ClearCurrentProg(int i, int32_t a) {
  if (CConnectorOut* c = InputBoundaryOutput(i)) c->L2R_ClearCurrentProg(a);
}
void CInstCustom::L2R_ReLink2(TriggerId id, int i) {
  if (i < 0 || i >= static_cast<int>(m_inputBoundaries.size()) || !m_inputBoundaries[i]) return;
  CInstAllIn* boundary = m_inputBoundaries[i];
  // A fixed type is not open to what lies outside, so the relink does not cross. The module
  // answers by sending the connector's type back to whatever feeds it.
  if (boundary->HasFixedStreamType()) {
    // A relink round can arrive here again with the same id; the repeat is dropped, so the source
    // is not given its type over and over.
    if (id == m_lastRelinkId) return;
    m_lastRelinkId = id;
    if (CConnectorIn* in = GetInput(i)) in->R2L_SetInOutType(NewTriggerId(), in->GetDataType());
    return;
  }
  if (CConnectorOut* c = boundary->GetOutputAt(ModuleInPins::Out::kInside)) c->L2R_ReLink2(id);
}

// --- Boundary types ------------------------------------------------------------------------------

bool CInstCustom::IsInputTemplate(int i) {
  if (i < 0 || i >= static_cast<int>(m_inputBoundaries.size()) || !m_inputBoundaries[i]) return false;
  // Tells whether the pin is a template by kind, which stays true after it has taken a concrete
  // type. Callers therefore compare the current type with CT_Template separately.
  return m_inputBoundaries[i]->IsOutputTemplate(0);
}

bool CInstCustom::IsInputStream(int i) {
  if (i < 0 || i >= static_cast<int>(m_inputBoundaries.size()) || !m_inputBoundaries[i]) return false;
  return m_inputBoundaries[i]->IsOutputStream(0);
}

bool CInstCustom::IsOutputTemplate(int i) {
  if (i < 0 || i >= static_cast<int>(m_outputBoundaries.size()) || !m_outputBoundaries[i]) return false;
  return m_outputBoundaries[i]->IsInputTemplate(0);
}

bool CInstCustom::IsOutputStream(int i) {
  if (i < 0 || i >= static_cast<int>(m_outputBoundaries.size()) || !m_outputBoundaries[i]) return false;
  return m_outputBoundaries[i]->IsInputStream(ModuleOutPins::In::kInside);
}

void CInstCustom::UpdateInputType(int i) {
  if (IsInputTemplate(i)) {
    CInstAllIn* entry = m_inputBoundaries[i];
    CConnectorOut* inner = entry->GetOutputAt(ModuleInPins::Out::kInside);
    CConnectorIn* outer = GetInput(i);
    if (inner && outer && inner->GetDataType() == CT_Template) {
      const int type = outer->GetSourceDataType();
      // Both 0 and CT_Template mean that the source knows no concrete type yet, so the pin stays
      // open.
      if (type != 0 && type != CT_Template) {
        inner->SetDataType(type);
        entry->AddFlags(StreamFlagBitsOf(type));
      }
    }
  }
  // Carries a type just learned by the inner connector to the outer one. This runs over all
  // inputs, not just input i.
  SyncInputTypes();
}

void CInstCustom::UpdateOutputType(int i) {
  CConnectorOut* outer = GetOutputAt(static_cast<int16_t>(i));
  const bool inList = i >= 0 && i < static_cast<int>(m_outputBoundaries.size()) && m_outputBoundaries[i];
  int stream = 0;
  // A boundary declared as stream comes first; the boolean and double variants are recognised by
  // the type the outer connector already has.
  if (IsOutputStream(i)) stream = CT_Stream;
  else if (outer && outer->GetDataType() == CT_StreamBoolean) stream = CT_StreamBoolean;
  else if (outer && outer->GetDataType() == CT_StreamDouble) stream = CT_StreamDouble;
  if (stream != 0 && inList) {
    // A stream output has nothing to learn from its links, so the type is applied directly and the
    // template steps and the sync below are skipped.
    m_outputBoundaries[i]->ApplyInputDataType(ModuleOutPins::In::kInside, stream, false);
    return;
  }
  if (inList && outer && IsOutputTemplate(i)) {
    CInstAllOut* entry = m_outputBoundaries[i];
    CConnectorIn* inner = entry->GetInput(ModuleOutPins::In::kInside);
    if (inner && inner->GetDataType() == CT_Template) {
      // An output learns its type from the inputs it feeds, where UpdateInputType asks the source
      // of the link.
      const int type = outer->L2R_GetTemplateType(NewTriggerId());
      if (type != 0 && type != CT_Template) {
        inner->SetDataType(type);
        entry->AddFlags(StreamFlagBitsOf(type));
      }
    }
  }
  SyncOutputTypes();
}

namespace {

template <typename Connector>
void SetTypeIfChanged(Connector* connector, int type) {
  // Repeated syncs call SetDataType only where a type really differs.
  if (connector->GetDataType() != type) connector->SetDataType(type);
}

}  // namespace

void CInstCustom::SyncInputTypes() {
  const bool engine = GetEngine() != nullptr;
  for (size_t i = 0; i < m_inputBoundaries.size(); ++i) {
    CInstAllIn* entry = m_inputBoundaries[i];
    CConnectorIn* outer = GetInput(static_cast<int>(i));
    CConnectorOut* inner = entry ? entry->GetOutputAt(ModuleInPins::Out::kInside) : nullptr;
    if (!outer || !inner) continue;
    // a becomes the agreed type that both connectors get at the end. It begins as the inner type,
    // so the inside wins unless a case below replaces it.
    int a = inner->GetDataType();
    if (!entry->IsOutputTemplate(0)) {
      if (entry->HasFixedStreamType()) outer->R2L_SetInOutType(NewTriggerId(), a);
      if (a == 0) a = CT_Template;
    } else if (a == CT_Template) {
      // A still open pin takes a type only when exactly one side is linked. With a CT_Mono source
      // outside and nothing inside, both connectors become CT_Mono; with links on both sides or on
      // neither it stays CT_Template.
      if (!inner->HasLinks()) {
        if (outer->HasLinks() && engine) {
          a = outer->GetSourceDataType();
          if (a == 0) a = CT_Template;
        }
      } else if (!outer->HasLinks() && engine) {
        a = inner->L2R_GetTemplateType(NewTriggerId());
        if (a == 0) a = CT_Template;
      }
    } else {
      // A template that had taken a type and has lost its last link on both sides becomes open
      // again, so it can be wired to another type later. During a load pass the stored type is
      // kept instead.
      if (!inner->HasLinks() && !outer->HasLinks() && !IsModuleLoadPass()) {
        entry->SetFlags(0);
        a = CT_Template;
      }
      // The type 0 is never written to the connectors; it is replaced by CT_Template.
      if (a == 0) a = CT_Template;
    }
    SetTypeIfChanged(outer, a);
    SetTypeIfChanged(inner, a);
  }
}

void CInstCustom::SyncOutputTypes() {
  const bool engine = GetEngine() != nullptr;
  for (size_t i = 0; i < m_outputBoundaries.size(); ++i) {
    CInstAllOut* entry = m_outputBoundaries[i];
    CConnectorOut* outer = GetOutputAt(static_cast<int16_t>(i));
    CConnectorIn* inner = entry ? entry->GetInput(ModuleOutPins::In::kInside) : nullptr;
    if (!outer || !inner) continue;
    int stream = 0;
    if (entry->IsInputStream(ModuleOutPins::In::kInside)) stream = CT_Stream;
    else if (entry->IsInputStreamBoolean(ModuleOutPins::In::kInside)) stream = CT_StreamBoolean;
    else if (entry->IsInputStreamDouble(0)) stream = CT_StreamDouble;
    if (stream != 0) {
      // The inner input gets its stream type first, because it is read back into b below and then
      // copied to the outer connector.
      SetTypeIfChanged(inner, stream);
      outer->L2R_ReLink2(NewTriggerId());
      if (engine) inner->R2L_SetInOutType(NewTriggerId(), stream);
    } else if (entry->HasFixedStreamType()) {
      // Sends the fixed type into the module, to whatever feeds the boundary there.
      inner->R2L_SetInOutType(NewTriggerId(), inner->GetDataType());
    }
    int b = inner->GetDataType();
    if (b == 0) b = CT_Template;
    if (entry->IsInputTemplate(0)) {
      if (inner->GetDataType() == CT_Template) {
        // The same one-sided rule as for inputs, with the directions exchanged: the outside is
        // asked for the type its targets expect, the inside for the type of its source.
        if (!inner->HasLinks()) {
          if (outer->HasLinks() && engine) {
            b = outer->L2R_GetTemplateType(NewTriggerId());
            if (b == 0) b = CT_Template;
          }
        } else if (!outer->HasLinks() && engine) {
          b = inner->GetSourceDataType();
          if (b == 0) b = CT_Template;
        }
      } else if (!inner->HasLinks() && !outer->HasLinks() && !IsModuleLoadPass()) {
        entry->SetFlags(0);
        b = CT_Template;
      }
    }
    SetTypeIfChanged(outer, b);
    SetTypeIfChanged(inner, b);
  }
}
