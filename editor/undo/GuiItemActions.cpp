/*
 * Makes edits to front panel items and to a panel's client area undoable. Moving items, changing
 * an area and resizing the client area follow one pattern: Do stores the panels' state before it
 * places anything, and Undo applies the reverse geometry first and then loads the stored state
 * over it, so the stored state has the last word. Switching an edge's alignment keeps just the two
 * flag values. Clones get their item references through MapGuiItem and take records of their own
 * panels when their own Do runs.
 */
#include "editor/undo/GuiItemActions.h"

#include "editor/view/SchematicView.h"
#include "engine/support/GuiItemList.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

namespace {

// Storing and loading both set this number on the archive, and LoadState gets it too, so a record
// is read back in the layout it was written in.
constexpr int kPanelRecordVersion = 161;

// The item's panel at the same place below the copy module, with the View components between it
// and the edited panel mapped alike, so that the copy's item gets the same area in its own
// frames. When a frame change is not a component found in the copy, the chain is left empty.
SGuiItemRef MapGuiItem(const SGuiItemRef& item, const CInstHandle& from, const CInstHandle& to) {
  CInst* mapped = item.panel ? CInstHandle(item.panel).MapToCopy(from, to).inst : nullptr;
  // The cast gives null both for a missing counterpart and for one that is no panel; PanelsOf
  // leaves such items out.
  SGuiItemRef out{dynamic_cast<CInstModuleGui*>(mapped), {}};
  for (IGuiItemTransform* transform : item.transforms) {
    // The chain holds interface pointers while the mapping works on components, hence the cast to
    // CInst and, once mapped, back to the interface.
    CInst* component = dynamic_cast<CInst*>(transform);
    CInst* counterpart = component ? CInstHandle(component).MapToCopy(from, to).inst : nullptr;
    IGuiItemTransform* mappedTransform = dynamic_cast<IGuiItemTransform*>(counterpart);
    if (!mappedTransform) {
      // Half a chain would describe a different frame. With three transforms of which the second
      // has no counterpart, the first, already added, is dropped and the third is not looked at.
      out.transforms.clear();
      break;
    }
    out.transforms.push_back(mappedTransform);
  }
  return out;
}

// Duplicates stay in: two items on one panel give two records of it. Both are taken before the
// change, so loading one after the other ends in the same state.
std::vector<CInstModuleGui*> PanelsOf(const std::vector<SGuiItemRef>& items) {
  std::vector<CInstModuleGui*> panels;
  for (const SGuiItemRef& item : items)
    if (item.panel) panels.push_back(item.panel);
  return panels;
}

// The static cast holds only because IsModule is tested first. Anything else gives null, which
// Take skips.
CInstModuleGui* CurrentPanelOf(const CInstHandle& module) {
  return module.IsModule() ? static_cast<CInstCustom*>(module.inst)->GetCurrentPanel() : nullptr;
}

}  // namespace

// --- Panel records -------------------------------------------------------------------------------

void CGuiPanelRecords::Take(const std::vector<CInstModuleGui*>& panels) {
  // Records of an earlier run are dropped, so running Do again stores the state of that moment and
  // does not add to the old list.
  m_records.clear();
  for (CInstModuleGui* panel : panels) {
    if (!panel) continue;
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar.SetFileVersion(kPanelRecordVersion);
      panel->SaveState(ar);
      // The archive buffers what it writes, so it is closed before the file's bytes are read.
      ar.Close();
    }
    // The record has its own bytes, which outlive the file, but only points to the panel: the
    // panel must still exist when Restore runs.
    m_records.emplace_back(panel, file.Bytes());
  }
}

// The records are kept after loading, so the same state can be put back more than once.
void CGuiPanelRecords::Restore() const {
  for (const auto& [panel, bytes] : m_records) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetFileVersion(kPanelRecordVersion);
    panel->LoadState(ar, kPanelRecordVersion);
  }
}

// --- Moving items --------------------------------------------------------------------------------

CActionOffsetGuiSelection::CActionOffsetGuiSelection(CSchematicView* view, std::vector<SGuiItemRef> items,
                                                     Gdiplus::PointF offset)
    : CActionOffsetGuiSelection(view, std::move(items), offset, SCloneTag{}) {
  // Done in this constructor alone. Clones are built through the tagged one and mark nothing.
  for (const SGuiItemRef& item : m_items)
    if (item.panel) CInstHandle(item.panel).KeepEnclosingPropertyModule();
}

CActionOffsetGuiSelection::CActionOffsetGuiSelection(CSchematicView* view, std::vector<SGuiItemRef> items,
                                                     Gdiplus::PointF offset, SCloneTag)
    : CAction(view, false), m_dx(offset.X), m_dy(offset.Y), m_items(std::move(items)) {}

void CActionOffsetGuiSelection::Move(float sign) const {
  if (!m_pView) return;
  const float gs = m_pView->GetGridSize();
  // Guards the divisions below; written this way it also turns away a NaN. With a grid size of 10,
  // an offset of 30 pixels moves the items by 3 units.
  if (!(gs > 0)) return;
  SGuiItemRef::OffsetItems(m_items, sign * m_dx / gs, sign * m_dy / gs);
}

void CActionOffsetGuiSelection::Do() {
  if (m_pView) m_before.Take(PanelsOf(m_items));
  Move(1.0f);
}

void CActionOffsetGuiSelection::Undo() {
  Move(-1.0f);
  if (m_pView) m_before.Restore();
}

CAction* CActionOffsetGuiSelection::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  std::vector<SGuiItemRef> mapped;
  for (const SGuiItemRef& item : m_items) mapped.push_back(MapGuiItem(item, from, to));
  // The tag selects the private constructor, which leaves the enclosing property modules unmarked.
  // The offset stays in pixels and is divided when the clone runs.
  auto* clone = new CActionOffsetGuiSelection(m_pView, std::move(mapped), Gdiplus::PointF(m_dx, m_dy), SCloneTag{});
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- One item's area -------------------------------------------------------------------------------

CActionChangeGuiItemArea::CActionChangeGuiItemArea(CSchematicView* view, const SGuiItemRef& item,
                                                   const Gdiplus::RectF& newArea)
    : CAction(view, false), m_item(item), m_new(newArea), m_old(item.GetArea()) {}

void CActionChangeGuiItemArea::Do() {
  if (!m_pView) return;
  // Must come before SetArea, or the record would already hold the new placement.
  m_before.Take({m_item.panel});
  m_item.SetArea(m_new);
}

void CActionChangeGuiItemArea::Undo() {
  if (!m_pView) return;
  m_item.SetArea(m_old);
  m_before.Restore();
}

CAction* CActionChangeGuiItemArea::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionChangeGuiItemArea(m_pView, MapGuiItem(m_item, from, to), m_new);
  // The constructor read the area of the copy's own item. It is replaced by this action's, so undo
  // sets the same rectangle in both before the copy's own record is loaded.
  clone->m_old = m_old;
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- One item's edge alignment ---------------------------------------------------------------------

CActionToggleGuiItemEdgeAlignement::CActionToggleGuiItemEdgeAlignement(CSchematicView* view, const SGuiItemRef& item,
                                                                       int edge, bool newValue)
    : CAction(view, false),
      m_item(item),
      m_edge(edge),
      m_new(newValue ? 1 : 0),
      m_old(item.GetEdgeAlignment(edge) ? 1 : 0) {}

void CActionToggleGuiItemEdgeAlignement::Do() {
  if (m_pView) m_item.SetEdgeAlignment(m_edge, m_new != 0);
}

// No panel record is involved here: setting the edge back to its earlier flag is the whole undo.
void CActionToggleGuiItemEdgeAlignement::Undo() {
  if (m_pView) m_item.SetEdgeAlignment(m_edge, m_old != 0);
}

CAction* CActionToggleGuiItemEdgeAlignement::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionToggleGuiItemEdgeAlignement(m_pView, MapGuiItem(m_item, from, to), m_edge, m_new != 0);
  // Replaces the flag that the constructor read from the copy's item with this action's earlier
  // one.
  clone->m_old = m_old;
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- The panel's client area -----------------------------------------------------------------------

CActionResizeGuiClientArea::CActionResizeGuiClientArea(CSchematicView* view, const CInstHandle& module,
                                                       const Gdiplus::RectF& oldArea, const Gdiplus::RectF& newArea)
    : CAction(view, false), m_panelModule(module), m_old(oldArea), m_new(newArea) {}

void CActionResizeGuiClientArea::Apply(const Gdiplus::RectF& area) const {
  if (m_pView && m_panelModule.IsModule()) m_panelModule.SetPanelRect(area, m_pView->GetGridSize());
}

void CActionResizeGuiClientArea::Do() {
  // Records the panel that is current now. Undo loads the record into that same panel, even if the
  // module has switched to another since.
  if (m_pView) m_before.Take({CurrentPanelOf(m_panelModule)});
  Apply(m_new);
}

void CActionResizeGuiClientArea::Undo() {
  Apply(m_old);
  if (m_pView) m_before.Restore();
}

CAction* CActionResizeGuiClientArea::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  // Both areas are passed in, so nothing read from the copy has to be replaced afterwards.
  auto* clone = new CActionResizeGuiClientArea(m_pView, m_panelModule.MapToCopy(from, to), m_old, m_new);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}
