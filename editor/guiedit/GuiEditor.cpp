// The editing state of a front panel: building the item lists, drilling into sub-modules, hit
// tests, selection and geometry. The overlay is in GuiEditorDrawing.cpp.
#include "editor/guiedit/GuiEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/support/GuiItemList.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/synth/Synth.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Answers null both for an empty handle and for an instance that is not a module, so callers test
// the result. The cast is valid only because IsModule is asked first.
CInstCustom* GeModule(const CInstHandle& h) {
  return h.inst && h.inst->IsModule() ? static_cast<CInstCustom*>(h.inst) : nullptr;
}

// Union that ignores empty rectangles.
void GeGrowUnion(RectF& into, bool& any, const RectF& r) {
  // A rectangle is skipped only when it has neither width nor height; one with a height but no
  // width still counts.
  if (r.Width <= 0 && r.Height <= 0) return;
  // The first rectangle is copied instead of united: the union with a default RectF would stretch
  // the result to the point (0,0).
  if (!any) {
    into = r;
    any = true;
    return;
  }
  RectF::Union(into, into, r);
}

}  // namespace

// --- Building and navigation -------------------------------------------------------------------

void CGuiEditor::SetModule(const CInstHandle& module) {
  // An empty handle sends Rebuild into its clearing branch, which drops the items, groups, path
  // and selection.
  if (module.IsEmpty()) {
    Rebuild(CInstHandle());
    m_shown = CInstHandle();
    return;
  }
  // This has to be worked out before m_shown is overwritten. The same module set again while
  // something is edited changes nothing: the sub-module drilled into, the selection and the hidden
  // state all stay.
  const bool restart = !(module == m_shown) || m_edited.IsEmpty();
  // Set before Rebuild runs, because Rebuild compares its argument with m_shown to choose the kind
  // of panel and to decide whether the path is emptied.
  m_shown = module;
  if (restart) {
    Rebuild(module);
    m_hidden = false;
  }
}

// m_edited keeps its old value until the last line, since the comparison further down uses it to
// tell a refresh from a move to another module.
void CGuiEditor::Rebuild(const CInstHandle& module) {
  CInstCustom* m = GeModule(module);
  if (!m) {
    m_edited = CInstHandle();
    m_items.clear();
    m_groups.clear();
    m_path.clear();
    m_selection.clear();
    m_currentGroup = SGuiItemGroup();
    return;
  }
  // The shown module's own panel is its current one; a sub-module shows the kind of panel the
  // shown module shows.
  bool firstFront = false, properties = false;
  // For the shown module both flags stay false. For a sub-module exactly one becomes true:
  // properties if the shown module shows its properties panel, otherwise firstFront.
  if (!(module == m_shown)) {
    CInstCustom* shown = GeModule(m_shown);
    properties = shown && shown->IsShowingPropertiesPanel();
    firstFront = !properties;
  }
  CGuiItemList list;
  m->GetPanelGuiItems(list, firstFront, properties);
  m_items.clear();
  for (const CGuiItem& entry : list.Items()) m_items.push_back(SGuiItemRef{entry.item, entry.transforms});

  m_groups.clear();
  InstList owners;
  CInstWirelessOut* head = nullptr;
  // The call fills the owners and one head; every group built below pairs its own owner with that
  // same head.
  m->GetPanelWirelessOuts(owners, &head, firstFront, properties);
  for (CInst* owner : owners) m_groups.push_back(SGuiItemGroup{owner, head});
  // The current group survives only if an equal one is among the groups just collected; otherwise
  // it is reset, so it does not refer to a group that has gone.
  if (!(std::find(m_groups.begin(), m_groups.end(), m_currentGroup) != m_groups.end()))
    m_currentGroup = SGuiItemGroup();

  // A refresh of the edited module leaves the path alone; any other module starts with an empty
  // selection and is appended to the path.
  if (module == m_edited) {
    // Keep what is still there, as the fresh references.
    std::vector<SGuiItemRef> kept;
    // Items are matched by their panel, and those no longer found drop out. The order of the
    // selection is preserved.
    for (const SGuiItemRef& selected : m_selection) {
      const int at = SGuiItemRef::Find(m_items, selected.panel);
      if (at >= 0) kept.push_back(m_items[at]);
    }
    m_selection = std::move(kept);
  } else {
    m_selection.clear();
    m_path.push_back(module);
  }
  // The path holds only sub-modules, never the shown module, which was appended just above if it
  // was not already the edited one. Drilling from the shown module into A and then B gives [A, B].
  if (module == m_shown) m_path.clear();
  m_edited = module;
}

void CGuiEditor::GoUp() {
  // With one sub-module or none on the path, the next level out is the shown module itself, and
  // rebuilding it empties the path.
  if (m_path.size() < 2) {
    Rebuild(m_shown);
    return;
  }
  m_path.pop_back();
  // Rebuilding another module appends it to the path again.
  const CInstHandle outer = m_path.back();
  // The outer module was copied first, so removing its entry here does not affect it. From [A, B]
  // both entries go, and Rebuild(A) appends A again, leaving [A].
  m_path.pop_back();
  Rebuild(outer);
}

// --- Geometry ------------------------------------------------------------------------------------

PointF CGuiEditor::PanelOrigin(float scale) const {
  if (m_shown.IsEmpty()) return PointF();
  // The shown panel's content stands in the module's box where the module draws it: at the
  // panel's place inside the box, right of the box's connector column.
  CInstCustom* shown = GeModule(m_shown);
  CInstModuleGui* panel = shown ? shown->GetCurrentPanel() : nullptr;
  const RectF inBox = panel ? panel->GetPanelViewRect() : RectF();
  const RectF box = m_shown.GetScaledRect(scale);
  // The panel's place inside the box is in grid units and the box is already in pixels, so only
  // the former is scaled: a box at X 100 with the panel at 2 and scale 8 gives 116.
  const PointF origin(box.X + inBox.X * scale, box.Y + inBox.Y * scale);
  // PathOffset is zero while the shown module's own panel is edited; when drilled in, it moves the
  // origin on to the sub-module's panel.
  return origin + m_shown.GetPanelOffset(scale) + PathOffset(scale);
}

// Adds up the places of the nested panels, each given in grid units: panels at (2,1) and (3,0)
// with scale 8 give (40,8). Entries without a module or panel add nothing.
PointF CGuiEditor::PathOffset(float scale) const {
  PointF offset;
  for (const CInstHandle& h : m_path) {
    CInstCustom* m = GeModule(h);
    if (!m) continue;
    CInstModuleGui* panel = m->IsShowingPropertiesPanel() ? m->GetPropertiesPanel() : m->GetFrontPanel();
    if (!panel) continue;
    const RectF r = panel->GetViewRect();
    offset = offset + PointF(r.X * scale, r.Y * scale);
  }
  return offset;
}

RectF CGuiEditor::PanelRect(float scale) const {
  const RectF r = m_edited.GetPanelRect(scale);
  // The place is dropped and only the size kept, because panel pixels count from the panel's own
  // corner.
  return RectF(0, 0, r.Width, r.Height);
}

PointF CGuiEditor::ToPanel(const PointF& point, float scale) const { return point - PanelOrigin(scale); }

RectF CGuiEditor::SelectionBounds(float scale) const {
  RectF bounds;
  bool any = false;
  // The union is formed in grid units and scaled once at the end. The first item is copied, so
  // that the point (0,0) does not become part of the bounds.
  for (const SGuiItemRef& item : m_selection) {
    if (!item.panel) continue;
    const RectF a = item.GetArea();
    if (!any) {
      bounds = a;
      any = true;
    } else {
      RectF::Union(bounds, bounds, a);
    }
  }
  return any ? ScaleRectF(bounds, scale, true) : RectF();
}

RectF CGuiEditor::SelectionBoundsInWindow(float scale) const {
  RectF r = SelectionBounds(scale);
  r.Offset(PanelOrigin(scale));
  return r;
}

// The union is gathered in panel pixels, clipped to the module's box in the same coordinates, and
// only then moved to window pixels and widened.
RectF CGuiEditor::DirtyRect(float scale) const {
  RectF dirty;
  bool any = false;
  GeGrowUnion(dirty, any, SelectionBounds(scale));
  GeGrowUnion(dirty, any, ReadoutRect(scale));
  for (const SGuiItemGroup& group : m_groups) {
    // Only groups holding at least one selected item add their frame.
    const bool reachesSelection = std::any_of(m_selection.begin(), m_selection.end(),
                                              [&](const SGuiItemRef& item) { return group.Contains(item.panel); });
    if (reachesSelection) GeGrowUnion(dirty, any, ScaleRectF(group.GetBounds(), scale, true));
  }
  if (!any) return RectF();
  const PointF origin = PanelOrigin(scale);
  // Nothing of the overlay is painted outside the shown module's box: the union is kept inside it.
  RectF box = m_shown.GetScaledRect(scale);
  // Moves the box from window pixels to panel pixels, so that it can be compared with the union.
  box.Offset(-origin.X, -origin.Y);
  // Intersect writes the clipped result into dirty and answers false if nothing is left, in which
  // case there is nothing to repaint.
  if (!box.Contains(dirty) && !RectF::Intersect(dirty, dirty, box)) return RectF();
  dirty.Offset(origin);
  // The margin is one grid unit but at least two pixels, leaving room for strokes that straddle
  // the bounds. It is added after clipping, so the result may reach slightly past the box.
  const float grow = std::max(scale, 2.0f);
  dirty.Inflate(grow, grow);
  return dirty;
}

// --- Hit tests -----------------------------------------------------------------------------------

bool CGuiEditor::HitItem(const PointF& point, float scale, SGuiItemRef& out, const SGuiItemRef* start) const {
  // Written this way round, the test also rejects a NaN scale, and it keeps the divisions below
  // from dividing by zero.
  if (!(scale > 0)) return false;
  const PointF p = ToPanel(point, scale);
  const PointF grid(p.X / scale, p.Y / scale);
  // Later items lie on top, so the search runs from the back of the list.
  int from = static_cast<int>(m_items.size()) - 1;
  if (start) {
    const int at = SGuiItemRef::Find(m_items, start->panel);
    // A start item at index 0 makes this -1: the loop is skipped and the search wraps round. A
    // start item no longer in the list leaves the full search in place.
    if (at >= 0) from = at - 1;
  }
  for (int i = from; i >= 0; --i)
    if (m_items[i].panel && m_items[i].GetArea().Contains(grid)) {
      out = m_items[i];
      return true;
    }
  // The second call passes no start item, so it cannot recurse again. With items 0, 2 and 5
  // stacked at the point, starting from 2 finds 0, and starting from 0 comes round to 5.
  return start ? HitItem(point, scale, out, nullptr) : false;
}

// Expects the point in grid units of the edited panel, unlike HitItem, which converts window
// pixels itself.
bool CGuiEditor::HitSelected(const PointF& grid, SGuiItemRef& out) const {
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
    if (it->panel && IsSelected(*it) && it->GetArea().Contains(grid)) {
      out = *it;
      return true;
    }
  return false;
}

bool CGuiEditor::HitGroup(const PointF& point, float scale, SGuiItemGroup& out) const {
  if (!(scale > 0)) return false;
  const PointF p = ToPanel(point, scale);
  const PointF grid(p.X / scale, p.Y / scale);
  for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
    if (it->Hit(grid)) {
      out = *it;
      return true;
    }
  return false;
}

bool CGuiEditor::IsInPanel(const PointF& point, float scale) const {
  if (m_edited.IsEmpty()) return false;
  // The bands around the panel count as inside too. While a sub-module is edited HitPanelEdge
  // answers 0, so only the panel's own rectangle counts.
  return PanelRect(scale).Contains(ToPanel(point, scale)) || HitPanelEdge(point, scale) != 0;
}

bool CGuiEditor::IsInShownPanel(const PointF& point, float scale) const {
  if (m_shown.IsEmpty()) return false;
  // PanelOrigin includes the way into the sub-modules; subtracting PathOffset leads back to the
  // corner of the outer panel.
  const PointF origin = PanelOrigin(scale) - PathOffset(scale);
  const RectF r = m_shown.GetPanelRect(scale);
  return RectF(origin.X, origin.Y, r.Width, r.Height).Contains(point);
}

int CGuiEditor::HitPanelEdge(const PointF& point, float scale) const {
  if (m_edited.IsEmpty() || !(m_edited == m_shown)) return 0;
  // The reach is the width of the painted band, but at least three pixels, so the edge can still
  // be grabbed when zoomed far out.
  const float e = std::max(GetSchematicThemeValue(kThemeEdgeWidth).m_float * scale, 3.0f);
  const RectF r = PanelRect(scale);
  const PointF p = ToPanel(point, scale);
  if (p.X < r.X - e || p.X > r.GetRight() + e || p.Y < r.Y - e || p.Y > r.GetBottom() + e) return 0;
  // Top and bottom are tested before the sides, so they win in the corners. For a panel of 100 by
  // 50 and a reach of 4, (-2,-2) gives 2, (100,20) gives 4 and (50,20) gives 0.
  if (p.Y < r.Y) return 2;
  if (p.Y >= r.GetBottom()) return 8;
  if (p.X < r.X) return 1;
  if (p.X >= r.GetRight()) return 4;
  return 0;
}

std::vector<CGuiEditor::SAlignButton> CGuiEditor::AlignButtons(float scale) const {
  std::vector<SAlignButton> buttons;
  const float s = scale;
  if (m_selection.size() != 1 || s <= 1.1920929e-7f) return buttons;
  const RectF S = SelectionBounds(scale);
  const float midX = S.X + (S.Width - s) / 2, midY = S.Y + (S.Height - s) / 2;
  // Each button is one grid unit square, centred on the middle of its edge, and exists only if
  // that edge is longer than two units. At scale 8 a selection at (80,40) sized 40 by 16 gets no
  // side buttons, but a top one at (96,36) and a bottom one at (96,52).
  if (S.Height > 2 * s) buttons.push_back({1, RectF(S.X - s / 2, midY, s, s)});
  if (S.Width > 2 * s) buttons.push_back({2, RectF(midX, S.Y - s / 2, s, s)});
  if (S.Height > 2 * s) buttons.push_back({4, RectF(S.X + S.Width - s / 2, midY, s, s)});
  if (S.Width > 2 * s) buttons.push_back({8, RectF(midX, S.Y + S.Height - s / 2, s, s)});
  return buttons;
}

int CGuiEditor::HitAlignButton(const PointF& point, float scale) const {
  // The buttons are painted clipped to the shown module's box, so a point outside it cannot hit
  // one.
  if (m_selection.size() != 1 || !m_shown.GetScaledRect(scale).Contains(point)) return 0;
  const PointF p = ToPanel(point, scale);
  for (const SAlignButton& button : AlignButtons(scale))
    if (button.square.Contains(p)) return button.edge;
  return 0;
}

int CGuiEditor::HitSelectionCorner(const PointF& point, float scale) const {
  if (m_selection.size() != 1) return 0;
  const RectF r = SelectionBoundsInWindow(scale);
  // The reach is a quarter of a grid unit each way, 2 pixels at scale 8. On an item so small that
  // corners overlap, the order of the tests decides, bottom right first.
  const float t = scale / 4;
  auto near = [&](float x, float y) { return std::fabs(point.X - x) <= t && std::fabs(point.Y - y) <= t; };
  if (near(r.GetRight(), r.GetBottom())) return 8;
  if (near(r.GetRight(), r.Y)) return 2;
  if (near(r.X, r.GetBottom())) return 4;
  if (near(r.X, r.Y)) return 1;
  return 0;
}

bool CGuiEditor::HitReadout(const PointF& point, float scale, Gdiplus::Graphics* g) const {
  if (m_selection.empty() || !g) return false;
  RectF box = ReadoutRect(scale);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kReadoutFontRole, 1.2f * scale));
  if (!font) return false;
  // ReadoutRect has a fixed width, so it is replaced by the measured width of the text; the blank
  // space to its right does not count as a hit. The font has to match the one DrawReadout uses.
  box.Width = MeasureText(g, ReadoutText(scale), font.get(), 1000.0f).Width;
  return box.Contains(ToPanel(point, scale));
}

std::vector<SGuiItemRef> CGuiEditor::ItemsInRect(const RectF& rect, float scale, bool fullyInside) const {
  std::vector<SGuiItemRef> found;
  if (!(scale > 0)) return found;
  // A rubber band dragged up or left has a negative size, which the containment tests could not
  // handle.
  RectF r = NormalizeRectF(rect);
  const PointF origin = PanelOrigin(scale);
  r = RectF((r.X - origin.X) / scale, (r.Y - origin.Y) / scale, r.Width / scale, r.Height / scale);
  for (const SGuiItemRef& item : m_items) {
    if (!item.panel) continue;
    const RectF a = item.GetArea();
    if (fullyInside ? r.Contains(a) : r.IntersectsWith(a)) found.push_back(item);
  }
  return found;
}

// --- Selection -----------------------------------------------------------------------------------

bool CGuiEditor::ClickSelect(const PointF& point, float scale) {
  // Done before the hit test, so even a click that hits nothing brings a hidden overlay back.
  m_hidden = false;
  SGuiItemRef hit;
  if (!HitItem(point, scale, hit)) {
    m_selection.clear();
    return false;
  }
  if (!IsSelected(hit)) m_selection = {hit};
  return true;
}

bool CGuiEditor::ClickSelectWithKeys(const PointF& point, float scale, bool shift, bool alt) {
  if (!(scale > 0)) return false;
  const PointF p = ToPanel(point, scale);
  SGuiItemRef hit;
  if (!HitSelected(PointF(p.X / scale, p.Y / scale), hit) && !HitItem(point, scale, hit)) return false;
  const int at = SGuiItemRef::Find(m_selection, hit.panel);
  // Shift is handled first, so Alt has no effect while both are held.
  if (shift) {
    if (at >= 0)
      m_selection.erase(m_selection.begin() + at);
    else
      m_selection.push_back(hit);
    return true;
  }
  if (at < 0) {
    m_selection = {hit};
  } else if (alt) {
    SGuiItemRef below;
    // HitItem wraps round, so with a single item at the point it stays selected. With items 1 and
    // 4 stacked and 4 selected, one Alt click selects 1 and the next selects 4 again.
    if (HitItem(point, scale, below, &hit)) m_selection = {below};
  }
  return true;
}

// When adding, items already selected are removed: a selection of A and B with B and C found
// becomes A and C.
void CGuiEditor::ToggleItems(const std::vector<SGuiItemRef>& found, bool add) {
  if (!add) m_selection.clear();
  for (const SGuiItemRef& item : found) {
    const int at = SGuiItemRef::Find(m_selection, item.panel);
    if (at >= 0)
      m_selection.erase(m_selection.begin() + at);
    else
      m_selection.push_back(item);
  }
}

void CGuiEditor::SelectInRect(const RectF& rect, float scale, bool add) { ToggleItems(ItemsInRect(rect, scale, true), add); }

void CGuiEditor::SelectTouchingRect(const RectF& rect, float scale, bool add) {
  ToggleItems(ItemsInRect(rect, scale, false), add);
}

bool CGuiEditor::ClickGroup(const PointF& point, float scale) {
  SGuiItemGroup hit;
  if (!HitGroup(point, scale, hit)) {
    // A miss drops only the current group; the selected items stay selected.
    m_currentGroup = SGuiItemGroup();
    return false;
  }
  m_currentGroup = hit;
  m_selection.clear();
  for (const SGuiItemRef& item : m_items)
    if (hit.Contains(item.panel)) m_selection.push_back(item);
  return true;
}

CInstHandle CGuiEditor::GetSingleSelectedPanel() const {
  if (m_selection.size() != 1 || !m_selection.front().panel) return CInstHandle();
  CInst* panel = m_selection.front().panel;
  CInst* top = panel;
  while (top->GetParent()) top = top->GetParent();
  CSynth* engine = panel->GetSynth();
  // The climb through the parents must end at the engine's root module. A panel without an engine,
  // or one in a tree detached from the root, gives an empty handle.
  return engine && top == engine->GetRootModule() ? CInstHandle(panel) : CInstHandle();
}

void CGuiEditor::OffsetSelection(const PointF& offset, float scale) {
  if (!(scale > 0)) return;
  SGuiItemRef::OffsetItems(m_selection, offset.X / scale, offset.Y / scale);
}

PointF CGuiEditor::ArrowStep(int direction, bool ctrl, bool shift, float scale) const {
  const bool horizontal = direction == 1 || direction == 4;
  const bool back = direction == 1 || direction == 2;
  float step = 0;
  // Ctrl is tested first, so Ctrl with Shift also moves by an eighth.
  if (ctrl) {
    step = (back ? -scale : scale) / 8;
  } else if (shift) {
    // At scale 1 window pixels equal grid units, so this gives the selection's place in the
    // schematic's grid.
    const RectF at = SelectionBoundsInWindow(1.0f);
    const float p = horizontal ? at.X : at.Y;
    // From 3.25 the step is -0.25 back or 0.75 forward; from a whole 3 it is a full unit either
    // way, because the rounding starts one unit further on.
    step = (back ? std::ceil(p - 1) - p : std::trunc(p + 1) - p) * scale;
  } else {
    step = back ? -scale : scale;
  }
  return horizontal ? PointF(step, 0) : PointF(0, step);
}
