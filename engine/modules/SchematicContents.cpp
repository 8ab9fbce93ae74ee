/*
 * Owns the child components and links of one module and keeps them in lists whose order matters: a
 * child's position is its index in the parent. Removing and inserting children renumbers the
 * lists, and the position searches and keyboard order work on the children's rectangles at scale
 * 1. Saving writes the children first and the links after them, and loading reads them in that
 * order, holding empty places until the links are in. The free functions at the end build single
 * components from an archive, and cloning is a save followed by such a load.
 */
#include "engine/modules/SchematicContents.h"

#include <algorithm>
#include <atomic>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineHooks.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/InstCustom.h"
#include "engine/component/Link.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Stands in the archive where a child's type id would be, and marks a module left out on saving.
constexpr uint16_t kEmptySlot = 0xFFFF;
constexpr int kRubyComponentType = 1110;
// Smallest stored size of a child record (its type id) and of a link record.
constexpr uint64_t kMinChildRecord = 2;
constexpr uint64_t kMinLinkRecord = 7;
thread_local int t_nesting = 0;

class NestingGuard {
 public:
  NestingGuard() {
    // A constructor that throws gets no destructor call, so the count is taken back by hand before
    // the exception leaves.
    if (++t_nesting > kMaxModuleNesting) {
      --t_nesting;
      throw CTextException(kModuleNestingText);
    }
  }
  ~NestingGuard() { --t_nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

// Both ranges include their ends, so touching counts: 0 to 10 and 10 to 20 overlap.
bool Overlaps(float a0, float a1, float b0, float b1) { return a0 <= b1 && b0 <= a1; }

bool IsPurgedChild(CInst* child) {
  return child && child->IsModule() && static_cast<CInstCustom*>(child)->IsPurgeable();
}

}  // namespace

const char kModuleNestingText[] = "modules nest at most 256 deep";

// A component that is no module counts 0, an empty module 1, and a module holding an empty module
// 2. A null child also gives 0, since dynamic_cast passes null through.
int ModuleNestingOf(CInst* inst) {
  auto* module = dynamic_cast<CInstCustom*>(inst);
  if (!module) return 0;
  int deepest = 0;
  for (int i = 0; i < module->GetChildCount(); ++i) deepest = std::max(deepest, ModuleNestingOf(module->GetChildAt(i)));
  return deepest + 1;
}

// The module itself counts, root modules do not: for B inside A inside the root the level is 2.
int ModuleLevelOf(CInstCustom* module) {
  int level = 0;
  for (CInstCustom* at = module; at; at = at->GetParent())
    if (!at->IsRootModule()) ++level;
  return level;
}

CSchematicContents::CSchematicContents(CInstCustom* owner) : m_pOwner(owner) {}

CSchematicContents::~CSchematicContents() {
  // Links first, so that no connector of a child goes with a link the list still holds; the lists
  // are emptied before anything is deleted so that nothing reaches a half-deleted child.
  std::vector<CLink*> links;
  links.swap(m_links);
  for (CLink* link : links) link->Destroy();
  std::vector<CInst*> children;
  children.swap(m_children);
  const auto isScript = [](const CInst* child) { return child && child->GetTypeId() == kRubyComponentType; };
  // Searching from the back finds the last script component, so the host can be told which call is
  // the final one. Without any script this is rend, which must not be dereferenced.
  const auto lastScript = std::find_if(children.rbegin(), children.rend(), isScript);
  for (auto it = children.begin(); it != children.end(); ++it) {
    CInst* child = *it;
    // A script component outlives its place here until the script host lets go of it; the host
    // collects once, after the last of them.
    const bool last = lastScript != children.rend() && &*it == &*lastScript;
    // When the host answers true, it has taken over the component and deleting it here would free
    // it twice.
    if (isScript(child) && EngineHooks().scriptHost.shutdownComponent(child, last)) continue;
    delete child;
  }
  // The list was emptied above, so anything in it now was added while the children were being shut
  // down.
  for (CLink* link : m_links) delete link;
  m_links.clear();
}

CSynth* CSchematicContents::Engine() const { return m_pOwner ? m_pOwner->GetSynth() : nullptr; }

CInst* CSchematicContents::GetChildAt(int index) const {
  return index >= 0 && index < GetChildCount() ? m_children[index] : nullptr;
}

// Null entries, which exist while a record is being loaded, keep their place in the count.
void CSchematicContents::Renumber() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (m_children[i]) m_children[i]->SetIndexInParent(static_cast<int16_t>(i));
}

void CSchematicContents::AddChild(CInst* child) {
  child->SetIndexInParent(static_cast<int16_t>(GetChildCount()));
  m_children.push_back(child);
}

// The child is taken out but not deleted, so it passes to the caller. Renumbering touches only
// those that remain, which leaves the removed child its old index for InsertChildAt. Example:
// taking B out of A, B, C leaves B with 1 and gives C 1; inserting B again restores the order.
void CSchematicContents::RemoveChild(CInst* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) m_children.erase(it);
  child->DetachLinks();
  if (IEngineServices* engine = GetEngineServices(Engine())) engine->ForgetInstance(child);
  Renumber();
}

void CSchematicContents::InsertChildAt(CInst* child) {
  const int index = child->GetIndexInParent();
  // An index outside the present list, such as one from a time when there were more children,
  // appends the child.
  if (index >= 0 && index < GetChildCount())
    m_children.insert(m_children.begin() + index, child);
  else
    m_children.push_back(child);
  // The child is in the list again before its links are reattached; the indices are corrected
  // last.
  child->ReattachLinks();
  Renumber();
}

void CSchematicContents::AddLink(CLink* link) {
  // A link that is reattached from both its ends and as a whole arrives more than once; the list
  // holds it once (it would otherwise be saved twice).
  if (std::find(m_links.rbegin(), m_links.rend(), link) == m_links.rend()) m_links.push_back(link);
}

void CSchematicContents::RemoveLink(CLink* link) {
  // Links leave mostly from the end (undo, loading): search from there.
  auto it = std::find(m_links.rbegin(), m_links.rend(), link);
  // The base of a reverse iterator points one past its element, so one more step is needed to
  // erase the right link. With links a, b, c and b found, base would be c, and the base of the
  // next one is b.
  if (it != m_links.rend()) m_links.erase(std::next(it).base());
}

bool CSchematicContents::Contains(const CInst* inst) const {
  return inst && std::find(m_children.begin(), m_children.end(), inst) != m_children.end();
}

// A child without a symbol counts as type 0. A module that matches is listed itself and not
// searched further; other modules are searched at any depth.
void CSchematicContents::CollectChildrenOfType(InstList& list, int typeId) const {
  for (CInst* child : m_children) {
    if (!child) continue;
    const int id = child->GetSymbol() ? child->GetTypeId() : 0;
    if (id == typeId)
      list.push_back(child);
    else if (child->IsModule())
      static_cast<CInstCustom*>(child)->CollectChildrenOfType(list, typeId);
  }
}

// Starts at zero, so an empty module or children entirely at negative coordinates give (0, 0).
Gdiplus::PointF CSchematicContents::GetExtent() const {
  Gdiplus::PointF extent(0, 0);
  for (CInst* child : m_children) {
    if (!child) continue;
    const Gdiplus::RectF r = child->GetRect(1.0f);
    extent.X = std::max(extent.X, r.X + r.Width);
    extent.Y = std::max(extent.Y, r.Y + r.Height);
  }
  return extent;
}

// Takes children that end at or before the component's left edge, share some vertical range with
// it and lie closer than distance. With the edge at 100 and a child ending at 60 the gap is 40, so
// a distance of 41 takes it and 40 does not. The list is kept with the largest X first and, at
// equal X, the upper one first. Entries already in the list count for the result.
bool CSchematicContents::CollectChildrenLeftOf(CInst* inst, InstList& list, int distance) const {
  const Gdiplus::RectF r = inst->GetRect(1.0f);
  for (CInst* child : m_children) {
    if (!child || child == inst) continue;
    const Gdiplus::RectF c = child->GetRect(1.0f);
    if (c.X + c.Width > r.X || !Overlaps(c.Y, c.Y + c.Height, r.Y, r.Y + r.Height)) continue;
    if (r.X - (c.X + c.Width) >= static_cast<float>(distance)) continue;
    auto at = std::find_if(list.begin(), list.end(), [&](CInst* placed) {
      const Gdiplus::RectF p = placed->GetRect(1.0f);
      return c.X > p.X || (c.X == p.X && c.Y < p.Y);
    });
    list.insert(at, child);
  }
  return !list.empty();
}

// Mirrors the search to the left: the gap runs from the component's right edge, and the smallest X
// comes first.
bool CSchematicContents::CollectChildrenRightOf(CInst* inst, InstList& list, int distance) const {
  const Gdiplus::RectF r = inst->GetRect(1.0f);
  for (CInst* child : m_children) {
    if (!child || child == inst) continue;
    const Gdiplus::RectF c = child->GetRect(1.0f);
    if (c.X < r.X + r.Width || !Overlaps(c.Y, c.Y + c.Height, r.Y, r.Y + r.Height)) continue;
    if (c.X - (r.X + r.Width) >= static_cast<float>(distance)) continue;
    auto at = std::find_if(list.begin(), list.end(), [&](CInst* placed) {
      const Gdiplus::RectF p = placed->GetRect(1.0f);
      return c.X < p.X || (c.X == p.X && c.Y < p.Y);
    });
    list.insert(at, child);
  }
  return !list.empty();
}

InstList CSchematicContents::BuildNavigationOrder(bool editBoxesOnly) const {
  InstList byX;
  for (CInst* child : m_children) {
    if (!child || (editBoxesOnly && !child->IsEditBox())) continue;
    const float x = child->GetRect(1.0f).X;
    // Inserting before the first larger X keeps children with equal X in child order.
    auto at = std::find_if(byX.begin(), byX.end(), [&](CInst* placed) { return placed->GetRect(1.0f).X > x; });
    byX.insert(at, child);
  }
  InstList order;
  for (CInst* r : byX) {
    const Gdiplus::RectF rr = r->GetRect(1.0f);
    // A component moves ahead of a lower one in the same column, meaning an overlap of more than
    // 75 percent of their average width. Two components 100 wide at X 0 and 20 overlap by 80, over
    // the limit of 75, so the upper goes first even if it is the one further right. At X 0 and 30
    // the overlap is 70 and the order by X stands.
    auto at = std::find_if(order.begin(), order.end(), [&](CInst* d) {
      const Gdiplus::RectF dr = d->GetRect(1.0f);
      const float overlap = std::min(rr.X + rr.Width, dr.X + dr.Width) - std::max(rr.X, dr.X);
      return rr.X + rr.Width > dr.X && dr.X + dr.Width > rr.X &&
             overlap > (rr.Width + dr.Width) * 0.5f * 0.75f && dr.Y > rr.Y;
    });
    order.insert(at, r);
  }
  return order;
}

CInst* CSchematicContents::GetNextChild(CInst* child, bool editBoxesOnly) const {
  const InstList order = BuildNavigationOrder(editBoxesOnly);
  if (order.empty()) return nullptr;
  if (!child) return order.front();
  auto it = std::find(order.begin(), order.end(), child);
  // A component outside the order, for instance no edit box when only those are asked for, has no
  // successor; the last one wraps round to the first.
  if (it == order.end()) return nullptr;
  return ++it == order.end() ? order.front() : *it;
}

CInst* CSchematicContents::GetPreviousChild(CInst* child, bool editBoxesOnly) const {
  const InstList order = BuildNavigationOrder(editBoxesOnly);
  if (order.empty()) return nullptr;
  if (!child) return order.front();
  auto it = std::find(order.begin(), order.end(), child);
  if (it == order.end()) return nullptr;
  return it == order.begin() ? order.back() : *(--it);
}

// --- CONTENTS record ---------------------------------------------------------------------------

void CSchematicContents::Save(CArchive& ar) {
  const int count = GetChildCount();
  // The byte 255 announces a 16-bit count: 254 children take one byte, 255 take the marker and two
  // more.
  if (count < 255) {
    ar << static_cast<uint8_t>(count);
  } else {
    ar << static_cast<uint8_t>(255) << static_cast<uint16_t>(count);
  }
  IModuleEngine* engine = GetModuleEngine(Engine());
  const bool purge = engine && engine->IsPurgeOnSave();
  bool purged = false;
  for (CInst* child : m_children) {
    if (purge && IsPurgedChild(child)) {
      // The mark holds the place of the purged module, so the children after it are read back at
      // the positions they had on saving.
      ar << kEmptySlot;
      purged = true;
    } else {
      child->Save(ar);
    }
  }
  if (!purged) {
    ar << static_cast<uint16_t>(m_links.size());
    for (CLink* link : m_links) link->Save(ar);
    return;
  }
  // Links with an end directly on a purged module are left out, and the count has to be written
  // first, so the remaining ones are gathered beforehand.
  std::vector<CLink*> kept;
  for (CLink* link : m_links) {
    CInst* source = link->GetSource() ? link->GetSource()->GetOwner() : nullptr;
    CInst* target = link->GetTarget() ? link->GetTarget()->GetOwner() : nullptr;
    if (!IsPurgedChild(source) && !IsPurgedChild(target)) kept.push_back(link);
  }
  ar << static_cast<uint16_t>(kept.size());
  for (CLink* link : kept) link->Save(ar);
}

void CSchematicContents::Load(CArchive& ar, int version) {
  // Counts nested loads on this thread, so that a record nested too deeply ends in an exception
  // and not in an exhausted stack.
  NestingGuard nesting;
  CSynth* synth = Engine();
  IEngineServices* engine = GetEngineServices(synth);
  uint8_t first = 0;
  ar >> first;
  int count = first;
  // Before version 107 there is no wide count, and 255 simply means 255 children.
  if (first == 255 && version >= 107) {
    uint16_t wide = 0;
    ar >> wide;
    count = static_cast<int16_t>(wide);
  }
  std::vector<int> emptySlots;
  if (count > 0) {
    // The count is held against the archive before memory is reserved for it: 1000 children need
    // at least 2000 bytes.
    ar.CheckAvailable(static_cast<uint64_t>(count), kMinChildRecord);
    m_children.reserve(m_children.size() + static_cast<size_t>(count));
  }
  for (int i = 0; i < count; ++i) {
    uint16_t typeId = 0;
    ar >> typeId;
    if (typeId == kEmptySlot) {
      // Remembers the position in the list, not the loop counter, as the list may already have
      // held children.
      emptySlots.push_back(GetChildCount());
      m_children.push_back(nullptr);
      continue;
    }
    CInst* child = CreatePrimitive(typeId, synth, m_pOwner, 0, 0);
    if (!child) {
      throw CTextException(FormatCLocale("Schematic Load: Type (%d) not found", static_cast<int16_t>(typeId)));
    }
    child->SetIndexInParent(static_cast<int16_t>(GetChildCount()));
    // The child joins the list before it is loaded, so that if its load throws, this object still
    // owns it and deletes it.
    m_children.push_back(child);
    child->Load(ar, version);
    if (engine && engine->IsSaveCancelled()) throw CLoadCancelledException();
  }
  int linkCount = 0;
  if (version < 78) {
    uint8_t n = 0;
    ar >> n;
    linkCount = n;
  } else {
    uint16_t n = 0;
    ar >> n;
    linkCount = static_cast<int16_t>(n);
  }
  if (linkCount > 0) ar.CheckAvailable(static_cast<uint64_t>(linkCount), kMinLinkRecord);
  for (int k = 0; k < linkCount; ++k) {
    auto* link = new CLink(m_pOwner);
    // Listed before loading for the same reason as a child. A link that comes back without one of
    // its ends is dropped; pop_back depends on it still being the last entry.
    m_links.push_back(link);
    link->Load(ar, version);
    if (!link->GetSource() || !link->GetTarget()) {
      m_links.pop_back();
      delete link;
    }
  }
  // The empty places go only after the links are read, and from the back, so that the positions
  // still to come stay right: with 1 and 3 empty, 3 is erased first.
  for (auto it = emptySlots.rbegin(); it != emptySlots.rend(); ++it) m_children.erase(m_children.begin() + *it);
  Renumber();
}

void CSchematicContents::CountContents(SchematicStatistics& stats, bool countSynced) const {
  for (CInst* child : m_children) {
    if (!child) continue;
    if (child->IsModule()) {
      auto* module = static_cast<CInstCustom*>(child);
      if (countSynced && module->HasSyncedCopies()) ++stats.syncedModules;
      // Inside property modules, told by a propertyDepth above 0, everything goes to the separate
      // property counters. The module whose contents these are is not counted here, only what it
      // holds.
      if (stats.propertyDepth > 0)
        ++stats.propertyModules;
      else
        ++stats.modules;
      module->GetContents()->CountContents(stats, countSynced);
    } else if (stats.propertyDepth <= 0) {
      ++stats.primitives;
      if (child->GetTypeId() == kRubyComponentType) ++stats.rubyComponents;
    } else {
      ++stats.propertyPrimitives;
    }
    // The property modules of property components are walked once the properties machinery
    // gives access to their contents.
  }
  if (stats.propertyDepth <= 0)
    stats.links += static_cast<int32_t>(m_links.size());
  else
    stats.propertyLinks += static_cast<int32_t>(m_links.size());
}

// --- Creating and copying components -----------------------------------------------------------

namespace {

std::atomic<unsigned> g_loadCounter{0};
thread_local unsigned t_loadNumber = 0;
thread_local int t_loadDepth = 0;

// Marks the outermost LoadInst of a thread as a load of its own.
class CLoadNumberScope {
 public:
  CLoadNumberScope() {
    // A nested LoadInst keeps the number of the outermost one, so everything read in one go shares
    // it.
    if (t_loadDepth++ == 0) t_loadNumber = ++g_loadCounter;
  }
  ~CLoadNumberScope() { --t_loadDepth; }
};

}  // namespace

// The number stays after the load has ended; it is 0 on a thread that has not loaded anything yet.
unsigned GetSchematicLoadNumber() { return t_loadNumber; }

CInst* LoadInst(CArchive& ar, int version, CSynth* engine, CInstCustom* parent) {
  CLoadNumberScope loadNumber;
  uint16_t stored = 0;
  ar >> stored;
  // Read as signed, so the empty-slot mark 0xFFFF becomes -1 and gives null. An unknown type also
  // gives null here, where the loading of a module's contents throws.
  const int typeId = static_cast<int16_t>(stored);
  if (typeId < 0) return nullptr;
  CInst* inst = CreatePrimitive(typeId, engine, parent, 0, 0);
  if (!inst) return nullptr;
  try {
    inst->Load(ar, version);
  } catch (...) {
    // Whatever was read so far goes: a half-read tree is never handed on.
    delete inst;
    throw;
  }
  return inst;
}

CInst* CloneInst(CInst* inst, CInstCustom* parent) {
  if (!inst) return nullptr;
  CMemFile file(100000);
  {
    // The block ends the storing archive before the same memory file is rewound and read.
    CArchive out(&file, CArchive::store);
    out.SetFileVersion(161);
    inst->Save(out);
    out.Close();
  }
  file.SeekToBegin();
  CArchive in(&file, CArchive::load);
  in.SetFileVersion(161);
  // Saving and loading use the same version number, so the copy is read by the rules it was
  // written with. An exception from the load passes through before the parent's list has been
  // touched.
  CInst* copy = LoadInst(in, 161, parent ? parent->GetSynth() : nullptr, parent);
  // The copy becomes the last child of the parent; without a parent it belongs to the caller.
  if (copy && parent) parent->GetContents()->AddChild(copy);
  return copy;
}

CInst* CreateDetachedPrimitive(int typeId) {
  CPrimitiveSymbol* symbol = GetPrimitiveSymbol(typeId);
  // Only types whose symbol carries one of the two listing flags can be made this way; others give
  // null. The component has neither engine nor parent, and the caller owns it.
  if (!symbol || (symbol->m_flags & (PSF_ListedInToolbox | PSF_ListedMarked)) == 0) return nullptr;
  return CreatePrimitive(typeId, nullptr, nullptr, 0, 0);
}
