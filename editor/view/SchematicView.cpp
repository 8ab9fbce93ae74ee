// The schematic view: zoom, scroll and conversions of the shown module, the placing rules, taking
// components out and putting them back, and the selection.
#include "editor/view/SchematicView.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "editor/view/SchematicViewWindow.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineSettings.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/ui/window/Pointer.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr float kScrollExtent = 1019.0f;  // the editable extent of 1024 grid units less 5

float WholeSize(float size) { return std::max(1.0f, std::round(size)); }

// CanAddPrimitive refuses these types in the root module and leaves them unrestricted inside any
// other.
bool IsBoundaryType(int type) {
  static const int kTypes[] = {2,  3,  23, 60, 73, 75, 80, 82, 91, 112, 114, 122, 135, 138, 4,  5,
                               24, 61, 74, 76, 81, 83, 92, 113, 115, 123, 136, 139, 419};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool OneOf(int t, std::initializer_list<int> types) { return std::find(types.begin(), types.end(), t) != types.end(); }

// A negative type is turned away before the cast, which would otherwise make it a huge unsigned
// number.
bool InGroup(int t, int group) { return t >= 0 && ConnectorTypeInGroup(static_cast<unsigned>(t), static_cast<unsigned>(group)); }

// Whether a connector of type c may feed one of type d, by their data types alone.
bool TypesMayLink(int c, int d) {
  const bool cStream = InGroup(c, CTG_AllStreams), dStream = InGroup(d, CTG_AllStreams);
  const bool cMem = InGroup(c, CTG_MemTypes), dMem = InGroup(d, CTG_MemTypes);
  const bool cPoly = InGroup(c, CTG_PolyFamily), dPoly = InGroup(d, CTG_PolyFamily);
  const bool cMono = InGroup(c, CTG_MonoFamily), dMono = InGroup(d, CTG_MonoFamily);
  const bool cGeneric = InGroup(c, CTG_StreamFamily), dGeneric = InGroup(d, CTG_StreamFamily);
  const auto plain = {int(CT_String), int(CT_Float), int(CT_Int), int(CT_Boolean), int(CT_Trigger)};
  const auto arrays = {int(CT_FloatArray), int(CT_StringArray), int(CT_IntArray)};
  const auto mems = {int(CT_Mem), int(CT_MemStereo), int(CT_MemMono)};
  // A Template on either side passes here whatever the other type is; CanLinkConnectors narrows
  // that afterwards by the pin's own list.
  if (c == d || d == CT_Template || c == CT_Template) return true;
  if (OneOf(c, plain) && OneOf(d, plain)) return true;
  // This holds in one direction only: a Float may feed a stream, but a stream into a Float finds
  // no match here.
  if (OneOf(c, {CT_Float, CT_Int, CT_Boolean, CT_Value}) && dStream) return true;
  // Read with the next two lines: a generic stream may feed poly, mono or generic, while poly and
  // mono each feed only their own family or generic. Poly into mono therefore gets no match from
  // these three.
  if ((dPoly || dMono || dGeneric) && cGeneric) return true;
  if ((dPoly || dGeneric) && cPoly) return true;
  if ((dMono || dGeneric) && cMono) return true;
  if (OneOf(c, {CT_Preset, CT_Midi, CT_Poly, CT_FloatArray, CT_StringArray, CT_IntArray}) && d == CT_String) return true;
  if (OneOf(c, arrays) && OneOf(d, {CT_Boolean, CT_Float, CT_Int})) return true;
  if (c == CT_String && OneOf(d, {CT_Area, CT_Pen, CT_Colour, CT_Font, CT_StringFormat, CT_FloatArray, CT_IntArray,
                                   CT_StringArray}))
    return true;
  // Trigger links with most types in both directions, streams and memory types excepted. The line
  // after next lets the three listed memory types feed a Trigger after all, but not the reverse.
  if (c == CT_Trigger && !dStream && !dMem) return true;
  if (d == CT_Trigger && !cStream && !cMem) return true;
  if (OneOf(c, mems) && (OneOf(d, mems) || d == CT_Trigger)) return true;
  return false;
}

}  // namespace

// --- Link compatibility ------------------------------------------------------------------------

bool CSchematicView::CanLinkConnectors(const CInstHandle& src, int srcPin, const CInstHandle& dst, int dstInput) const {
  constexpr int kVkShift = 0x10;
  // The high bit of GetKeyState is set while the key is down. Because this test comes first,
  // holding Shift skips even the check that one pin is an output and the other an input.
  if ((GetKeyState(kVkShift) & 0x8000) != 0) return true;
  if (!src.IsOutputPin(srcPin) || !dst.IsInputPin(dstInput)) return false;
  const int c = src.GetPinDataType(srcPin), d = dst.GetPinDataType(dstInput);
  if (!TypesMayLink(c, d)) return false;
  // A Template side may state the types it takes.
  if ((c == CT_Template) != (d == CT_Template)) {
    // Reached only when exactly one side is a Template, so two Templates link without a list. An
    // empty list means no limit; a Template source that lists only Float is refused for a String
    // input.
    const std::vector<int> allowed = c == CT_Template ? src.GetAllowedTypes(srcPin) : dst.GetAllowedTypes(dstInput);
    const int other = c == CT_Template ? d : c;
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), other) == allowed.end()) return false;
  }
  return !CInstHandle::WouldMixPolyEndPoints(src, srcPin, dst, dstInput);
}

bool CSchematicView::LinkExists(const CInstHandle& src, int srcPin, const CInstHandle& dst, int dstInput) {
  return !src.IsEmpty() && dst.FindInputLinkPosition(dstInput, src.inst, srcPin) != -1;
}

// --- Shown module, zoom and scroll -------------------------------------------------------------

CInstHandle CSchematicView::GetShownModule() const {
  // Without an engine or a current module the handle wraps null, so the zoom and scroll getters
  // below all pass through that case.
  return CInstHandle(m_pSynth ? m_pSynth->GetCurrentModule() : nullptr);
}

CInstHandle CSchematicView::GetRootModule() const { return CInstHandle(m_pSynth ? m_pSynth->GetRootModule() : nullptr); }

float CSchematicView::GetGridSize() const { return GetShownModule().GetGridSize(); }

void CSchematicView::GetScroll(PointF& out) const { out = GetShownModule().GetViewOffset(); }

// The offset is kept by the shown module, not by the view. An unchanged position returns false
// before the panels are told, so callers that have also changed the zoom must call UpdatePanels
// themselves.
bool CSchematicView::SetScroll(float x, float y, bool clamp) {
  if (!m_pSynth) return false;
  if (clamp) {
    // The limit grows with the zoom: at a grid size of 10 the scroll runs from 0 to 10190 pixels.
    const float limit = GetGridSize() * kScrollExtent;
    x = std::clamp(x, 0.0f, limit);
    y = std::clamp(y, 0.0f, limit);
  }
  const PointF scroll(std::round(x), std::round(y));
  const PointF current = GetShownModule().GetViewOffset();
  if (scroll.X == current.X && scroll.Y == current.Y) return false;
  GetShownModule().SetViewOffset(scroll);
  UpdatePanels();
  return true;
}

// The base is in pixels and the offset in grid units: base 100 with offset 3 at grid size 8
// scrolls to 124, then is clamped.
void CSchematicView::SetScrollFrom(const PointF& base, const PointF& gridOffset) {
  const float g = GetGridSize();
  SetScroll(base.X + gridOffset.X * g, base.Y + gridOffset.Y * g, true);
}

void CSchematicView::SetGridSize(float size, bool /*updateZoomPanel*/) {
  if (!m_pSynth) return;
  // Must be read before the new size is stored, because ZoomAboutCentre needs the size being left
  // and the choice below depends on it.
  const float old = GetGridSize();
  GetShownModule().SetGridSize(WholeSize(size));
  UpdatePanels();
  if (!m_pWnd) return;
  if (old >= EngineSettings().GetDefaultZoom())
    m_pWnd->ZoomAboutCentre(old);
  else
    m_pWnd->RedrawAll();
}

// The scroll is taken as meant for the new size and is not clamped, so apart from rounding it is
// stored as given, even when negative.
void CSchematicView::ZoomAt(const PointF& scroll, float size) {
  if (!m_pSynth) return;
  GetShownModule().SetGridSize(WholeSize(size));
  SetScroll(scroll.X, scroll.Y, false);
  // Needed although SetScroll also updates the panels: when the scroll stays the same it returns
  // early, and the new zoom would go unreported.
  UpdatePanels();
}

void CSchematicView::ResetZoom() {
  if (!m_pSynth) return;
  GetShownModule().SetGridSize(WholeSize(EngineSettings().GetDefaultZoom()));
  SetScroll(0.0f, 0.0f, false);
  UpdatePanels();
}

// The result is in grid units. With scroll 200, grid size 10 and a client area 800 wide starting
// at 0, it starts at 20 and is 80 wide. Without a window or an engine it is empty.
RectF CSchematicView::GetVisibleRect() const {
  if (!m_pWnd || !m_pSynth) return RectF();
  const RectF client = m_pWnd->GetClientRect();
  PointF scroll;
  GetScroll(scroll);
  const float g = GetGridSize();
  return RectF((client.X + scroll.X) / g, (client.Y + scroll.Y) / g, client.Width / g, client.Height / g);
}

// --- Conversions -------------------------------------------------------------------------------

PointF CSchematicView::SchematicToClient(const PointF& p) const {
  // The scroll is the schematic pixel shown at the client origin: with scroll 200, schematic 250
  // is client 50. ClientToSchematic adds it back.
  PointF s;
  GetScroll(s);
  return PointF(p.X - s.X, p.Y - s.Y);
}

PointF CSchematicView::ClientToSchematic(const PointF& p) const {
  PointF s;
  GetScroll(s);
  return PointF(p.X + s.X, p.Y + s.Y);
}

RectF CSchematicView::SchematicRectToClient(const RectF& r) const {
  // Only the corner moves; width and height carry over because both spaces are in pixels at the
  // same zoom.
  const PointF o = SchematicToClient(PointF(r.X, r.Y));
  return RectF(o.X, o.Y, r.Width, r.Height);
}

RectF CSchematicView::ClientRectToSchematic(const RectF& r) const {
  const PointF o = ClientToSchematic(PointF(r.X, r.Y));
  return RectF(o.X, o.Y, r.Width, r.Height);
}

// Stored in grid units, so the point stays at the same place in the schematic when the zoom or
// scroll changes later. Client 50 with scroll 200 and grid size 10 gives 25.
void CSchematicView::SetInsertPoint(const PointF& client) {
  const PointF p = ClientToSchematic(client);
  const float g = GetGridSize();
  m_insertPoint = PointF(p.X / g, p.Y / g);
}

std::vector<CLink*> CSchematicView::GetShownModuleLinks() const {
  CInstCustom* m = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  // The caller receives its own vector, so changing the module's links does not disturb a loop
  // over it.
  return m ? m->GetContents()->GetLinks() : std::vector<CLink*>{};
}

CInstHandle CSchematicView::GetNextChild(const CInstHandle& h) const {
  CInstCustom* m = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!m || h.IsEmpty()) return {};
  CInst* next = m->GetContents()->GetNextChild(h.inst, false);
  // Getting the same component back means there is no other to step to, which callers see as an
  // empty handle.
  return CInstHandle(next == h.inst ? nullptr : next);
}

CInstHandle CSchematicView::GetPreviousChild(const CInstHandle& h) const {
  CInstCustom* m = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!m || h.IsEmpty()) return {};
  CInst* previous = m->GetContents()->GetPreviousChild(h.inst, false);
  return CInstHandle(previous == h.inst ? nullptr : previous);
}

// --- Placing -----------------------------------------------------------------------------------

bool CSchematicView::InRootOrNone() const {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  // Having no shown module counts as being in the root. CanAddPrimitive relies on this: once past
  // this test it can use the shown module without a null check.
  return !shown || shown == m_pSynth->GetRootModule();
}

// Adds the module's own level to the depth the newcomer brings. If that depth is 2, a module at
// kMaxModuleNesting - 2 still takes it and one a level deeper does not. A null module never
// refuses.
bool CSchematicView::PlaceNestsTooDeep(CInst* added, CInstCustom* module) {
  return module && ModuleLevelOf(module) + ModuleNestingOf(added) > kMaxModuleNesting;
}

bool CSchematicView::AddNestsTooDeep(int16_t typeId) const {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown) return false;
  // Built-in modules nest a few levels at most: a new component is measured only near the bound.
  constexpr int kBuiltInNesting = 16;
  // Far from the bound the answer is known without building anything; otherwise a detached trial
  // component is made, measured and destroyed on return.
  if (ModuleLevelOf(shown) + kBuiltInNesting <= kMaxModuleNesting) return false;
  std::unique_ptr<CInst> made;
  try {
    made.reset(CreateDetachedPrimitive(typeId));
  } catch (const std::exception&) {
    return false;  // nothing of that type can be made: not refused for its depth
  }
  return PlaceNestsTooDeep(made.get(), shown);
}

// The depth test comes first and overrides the rules by type. IsPrimitiveAllowed treats -1 and 1
// alike, as only 0 refuses.
int CSchematicView::CanAddPrimitive(int16_t typeId) const {
  if (!m_pSynth) return 0;
  if (AddNestsTooDeep(typeId)) return 0;
  CInstCustom* shown = m_pSynth->GetCurrentModule();
  CInstCustom* root = m_pSynth->GetRootModule();
  if (IsBoundaryType(typeId)) return InRootOrNone() ? 0 : -1;
  switch (typeId) {
    // Single-instance components: allowed while the schematic holds none (the engine's slot for
    // it is empty); the goal progress follows the same rule.
    case 6:
    case 158:
    case 160:
    case 169:
    case 552:
    case 1072:
      // The search starts at the root, so one anywhere in the schematic blocks another, whichever
      // module is shown.
      return root && root->FindChildByTypeRecursive(typeId) ? 0 : 1;
    case 170:
      if (InRootOrNone()) return 0;
      return shown->FindModuleHelp() ? 0 : 1;
    case 190:
      if (InRootOrNone()) return 0;
      return shown->FindPresetManager() ? 0 : 1;
    case 453:
    case 607:
      if (InRootOrNone()) return 0;
      // Here the search starts at the shown module: one in it or nested below it blocks another,
      // while one elsewhere in the schematic does not.
      return shown->FindChildByTypeRecursive(typeId) ? 0 : 1;
    case 1191:
      if (InRootOrNone()) return 0;
      if (shown->CountFrontPanels() == 0) return 1;
      // An existing front panel refuses a second one unless the automatic panel is active. The
      // properties panel below follows the same pattern.
      return shown->IsAutoFrontPanelActive() ? 1 : 0;
    case 1192:
      if (InRootOrNone()) return 0;
      if (!shown->HasPropertiesPanel()) return 1;
      return shown->IsAutoPropertiesActive() ? 1 : 0;
    default:
      return -1;
  }
}

// --- Taking components out and putting them back -----------------------------------------------

void CSchematicView::RestoreComponents(std::vector<CInstHandle> handles) {
  if (handles.empty() || !m_pSynth) return;
  m_pSynth->RaiseSuspend();
  m_pSynth->LockAudio();
  // The reverse of the removal order: components taken out as A, B, C return as C, B, A, so each
  // finds its module as it was just after its own removal.
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) it->ReinsertIntoParent();
  // Done once, when the last component is back and while the audio is still locked.
  handles.front().SyncParentConnectors();
  m_pSynth->UnlockAudio();
  m_pSynth->LowerSuspend();
}

// The list is taken by value because a caller may pass the view's own selection, which
// ClearSelection empties before the end.
void CSchematicView::RemoveComponents(std::vector<CInstHandle> handles) {
  if (handles.empty() || !m_pSynth) return;
  for (const CInstHandle& h : handles) {
    if (!h.IsModule()) continue;
    TrimHistoryFrom(h);
    RemoveBookmarksOf(h);
    if (m_bookmarkReturn == h) m_bookmarkReturn = CInstHandle();
  }
  // The audio thread runs events through the links being detached: it must not run meanwhile.
  m_pSynth->RaiseSuspend();
  m_pSynth->LockAudio();
  for (const CInstHandle& h : handles) h.RemoveFromParent();
  m_pSynth->UnlockAudio();
  // Released in the reverse order of taking: the lock first, then the suspension.
  m_pSynth->LowerSuspend();
  ClearSelection(true);
  // Following or stepping through components taken out ends: the view would select them again.
  if (!IsInSchematic(m_follow.source) || !IsInSchematic(m_follow.current) || !IsInSchematic(m_syncStep.source) ||
      !IsInSchematic(m_syncStep.current))
    ClearFollowState();
}

bool CSchematicView::IsInSchematic(CInst* inst) {
  if (!inst) return true;
  // The whole chain is checked because a component inside a removed module is still held by that
  // module; the break shows only a level further up.
  for (CInst* at = inst; at->GetParent(); at = at->GetParent())
    if (!at->GetParent()->GetContents()->Contains(at)) return false;
  return true;
}

// --- Placing -----------------------------------------------------------------------------------

// A component just placed is moved back within the extent on the right and below.
void CSchematicView::KeepInExtent(const CInstHandle& h) {
  const SIntRect r = h.GetRect();
  // In grid units: a component at x 1020 that is 10 wide ends at 1030, so it moves by -6. One that
  // fits gets 0 and is not moved.
  const float dx = r.x + r.width > 1024 ? 1024.0f - (r.x + r.width) : 0.0f;
  const float dy = r.y + r.height > 1024 ? 1024.0f - (r.y + r.height) : 0.0f;
  if (dx != 0.0f || dy != 0.0f) h.MoveBy(PointF(dx, dy));
}

CInstHandle CSchematicView::AddPrimitiveAt(const PointF& at, int16_t typeId, CInstCustom** module) {
  // Both a null argument and a pointer to a null module fall back to the shown module.
  CInstCustom* target = module && *module ? *module : (m_pSynth ? m_pSynth->GetCurrentModule() : nullptr);
  if (!target) return {};
  const float g = CInstHandle(target).GetGridSize();
  const float extent = 1024.0f * GetGridSize();
  // The lower bound is applied last and so wins: x is at least one grid unit of the target module,
  // y at least 0.
  const float x = std::max(std::min(at.X, extent), g);
  const float y = std::max(std::min(at.Y, extent), 0.0f);
  // The casts drop the fraction, so the component is created on whole pixels: 37.8 becomes 37.
  CInst* inst = target->CreateChildAt(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)),
                                      typeId, g);
  if (!inst) return {};
  CInstHandle h(inst);
  if (h.IsWireless()) {
    h.SetLabel(m_newWirelessLabel);
    h.SetPinDataType(0, m_newWirelessDataType);
  }
  target->SortBoundaryPrimitives();
  KeepInExtent(h);
  return h;
}

// --- Selection ---------------------------------------------------------------------------------

void CSchematicView::SetSelected(const CInstHandle& h, bool selected) {
  if (h.IsEmpty()) return;
  // The index is -1 when the handle is not selected. That keeps the list free of duplicates and in
  // order of selection, and the window is told only when membership really changed.
  const int at = h.FindInList(m_selection);
  if (selected && at < 0) m_selection.push_back(h);
  if (!selected && at >= 0) m_selection.erase(m_selection.begin() + at);
  if (selected != (at >= 0)) NotifySelectionChanged();
}

void CSchematicView::NotifySelectionChanged() {
  if (m_pWnd) m_pWnd->OnSelectionChanged();
}

// Because handles are toggled, one listed twice ends up unselected, and when adding, one already
// selected is dropped. Pass a list other than the view's own selection, which changes during the
// loop.
void CSchematicView::SelectHandles(const HandleList& handles, bool add) {
  if (!add) ClearSelection(true);
  for (const CInstHandle& h : handles) ToggleSelected(h);
}

void CSchematicView::ClearSelection(bool closeProperties) {
  if (closeProperties && EngineSettings().GetAutoCloseProperties()) {
    // IsShowingSelection reports false while the panels close, and true again afterwards.
    m_showSelection = false;
    // Loops over a copy, so the iteration stays valid if closing a panel changes the selection.
    for (const CInstHandle& h : HandleList(m_selection))
      if (h.IsShowingPropertiesPanel() && !h.GetModuleFlag()) h.ShowPropertiesPanel();
    m_showSelection = true;
  }
  // Noted before the list is emptied, so that clearing an empty selection sends no notice. The
  // panel editing is reset either way, and before the window is told.
  const bool had = !m_selection.empty();
  m_selection.clear();
  ResetGuiEdit();
  if (had) NotifySelectionChanged();
}

void CSchematicView::ResetGuiEdit() {
  if (m_pWnd) m_pWnd->ResetGuiEdit();
}

// The sender is compared by address with the stored ISchematicViewWindow pointer, so a window must
// pass itself as that type to be recognised.
void CSchematicView::Refresh(const void* sender) {
  if (m_pWnd && sender != m_pWnd) m_pWnd->RedrawAll();
}

// Attaching is mutual, so both panels are detached here; otherwise they would keep a pointer to a
// destroyed view.
CSchematicView::~CSchematicView() {
  SetNavigationPanel(nullptr);
  SetZoomPanel(nullptr);
}
