// The schematic view's selection: changing and querying it, acting on the selected modules, the
// hit tests that turn a point into a component or a connector, the bounds the window repaints,
// the connectors' long-label boxes and the action bar's availability, layout and names.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "editor/handle/LinkHandle.h"
#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/ui/window/Pointer.h"
#include "theme/drawing/DrawingText.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Works on m_selection, an ordered list of handles whose first entry serves the single-component
// operations, and on the children of the module shown. Component rectangles, hit points and bounds
// are in view pixels, while moves and resizes are divided by the grid size to become module units.
// Hit tests try the selection before the other children, both from last to first. The action bar
// is derived afresh from the selection: GetAvailableActions decides which buttons exist, and the
// bar's width, button places, hit test and index lookup all depend on its order.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr int kCtrlKey = 0x11;

// The right and bottom edges are excluded, so two buttons side by side never both claim a point,
// and a rectangle without width or height contains nothing.
bool ContainsPoint(const RectF& r, const PointF& p) {
  return p.X >= r.X && p.Y >= r.Y && p.X < r.X + r.Width && p.Y < r.Y + r.Height;
}

// The smallest rectangle holding both; an empty start takes the other as it is.
RectF Unite(const RectF& a, const RectF& b) {
  // A zero rectangle still contributes its corner: (0, 0, 0, 0) with (10, 10, 5, 5) gives (0, 0,
  // 15, 15). Callers therefore start from their first real rectangle or test for an empty one
  // beforehand.
  const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
  const float right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
  return RectF(left, top, right - left, bottom - top);
}

// The high bit of the key state tells whether the key is down; the low bit is only its toggle
// state.
bool CtrlDown() { return (GetKeyState(kCtrlKey) & 0x8000) != 0; }

// The graphics texts are measured on: the window's, else one on a small bitmap made when first
// needed.
class CMeasureGraphics {
 public:
  explicit CMeasureGraphics(ISchematicViewWindow* window) : m_pWindow(window) {}
  Gdiplus::Graphics* Get() {
    if (m_pGraphics) return m_pGraphics;
    // The window may have no graphics to give, in which case the bitmap below is used too. The
    // result is kept, so one measuring object asks at most once.
    if (m_pWindow) m_pGraphics = m_pWindow->GetTextGraphics();
    if (!m_pGraphics) {
      m_bitmap = std::make_unique<Gdiplus::Bitmap>(1, 1);
      m_owned = std::make_unique<Gdiplus::Graphics>(m_bitmap.get());
      m_pGraphics = m_owned.get();
    }
    return m_pGraphics;
  }

 private:
  ISchematicViewWindow* m_pWindow;
  Gdiplus::Graphics* m_pGraphics = nullptr;
  // Members are destroyed in reverse order, so the bitmap has to be declared before the graphics
  // that draws on it.
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
  std::unique_ptr<Gdiplus::Graphics> m_owned;
};

// A connector's long-label text: what follows the two-character marker, "New Name" for nothing.
CString LongLabelText(const CString& name) {
  // The marker is a backslash followed by the letter n, not a line break. "Vol\nMaster volume"
  // typed that way yields "Master volume"; a name without the marker is used whole.
  const int at = name.Find("\\n");
  CString text = at >= 0 ? name.Mid(at + 2) : name;
  if (text.IsEmpty()) text = "New Name";
  return text;
}

struct SActionText {
  const char* name;
  int hintId;
};

// Indexed by the SelectionAction value, so the order here must match that enumeration and the
// offered table in GetAvailableActions.
constexpr SActionText kActionTexts[SA_Count] = {
    {"Delete", 17053},           {"Set Name", 17060},           {"Move Into Module", 17057},
    {"Make Module", 17056},      {"Link Selected", 17052},      {"Add to Toolbox", 17051},
    {"Enable Property", 17044},  {"Toggle Front Panel", 17040}, {"Toggle Minimize", 17039},
    {"Toggle Show in Parent", 17046}, {"Toggle Edit Panel", 17038}, {"Create VST/VSTi", 17035},
    {"Create Standalone", 17034}, {"Focus Mode", 17074},
};

}  // namespace

// --- Changing the selection --------------------------------------------------------------------

void CSchematicView::SelectAt(int x, int y, bool toggle) {
  CInstHandle hit;
  // A click that hits nothing leaves the selection as it was; clearing it is up to the caller.
  if (!HitTestComponent(PointF(static_cast<float>(x), static_cast<float>(y)), hit)) return;
  if (toggle) {
    ToggleSelected(hit);
    return;
  }
  ClearSelection(true);
  SetSelected(hit, true);
}

void CSchematicView::SelectInRect(const RectF& r, bool add) { SelectHandles(FindComponentsInRect(r, true), add); }

void CSchematicView::SelectTouchingRect(const RectF& r, bool add) { SelectHandles(FindComponentsInRect(r, false), add); }

HandleList CSchematicView::FindComponentsInRect(const RectF& r, bool inside) const {
  HandleList found;
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown) return found;
  const float g = GetGridSize();
  for (CInst* child : shown->GetContents()->GetChildren()) {
    // The inside test accepts shared edges, while the touching test needs a real overlap. With r
    // spanning 0 to 10, a component from 10 to 20 doesn't touch it, but one from 0 to 10 is
    // inside.
    const RectF c = CInstHandle(child).GetScaledRect(g);
    const bool hit = inside ? c.X >= r.X && c.Y >= r.Y && c.X + c.Width <= r.X + r.Width && c.Y + c.Height <= r.Y + r.Height
                            : c.X < r.X + r.Width && r.X < c.X + c.Width && c.Y < r.Y + r.Height && r.Y < c.Y + c.Height;
    if (hit) found.emplace_back(child);
  }
  return found;
}

// --- Queries -----------------------------------------------------------------------------------

std::vector<CInst*> CSchematicView::GetSelectedInsts() const {
  std::vector<CInst*> insts;
  for (const CInstHandle& h : m_selection) insts.push_back(h.inst);
  return insts;
}

std::vector<CLink*> CSchematicView::GetSelectionLinks() const { return CInstHandle::CollectAllLinks(m_selection); }

bool CSchematicView::SelectionHasModule() const {
  return std::any_of(m_selection.begin(), m_selection.end(), [](const CInstHandle& h) { return h.IsModule(); });
}

bool CSchematicView::AllSelectedAreModules() const {
  return std::all_of(m_selection.begin(), m_selection.end(), [](const CInstHandle& h) { return h.IsModule(); });
}

bool CSchematicView::SelectionHasLockedPanel() const {
  return std::any_of(m_selection.begin(), m_selection.end(),
                     [](const CInstHandle& h) { return h.HasPanel() && h.IsPanelLocked(); });
}

bool CSchematicView::SelectionShowsInParent() const {
  return std::any_of(m_selection.begin(), m_selection.end(),
                     [](const CInstHandle& h) { return h.IsFrontPanelEnabled(); });
}

bool CSchematicView::IsSingleSelectionShowingProperties() const {
  return m_selection.size() == 1 && m_selection.front().IsShowingPropertiesPanel();
}

// Keeps the first component of each kind and preserves the order of the list. An empty list gives
// an empty result.
HandleList CSchematicView::CollectDistinctKinds(HandleList list) const {
  if (list.size() == 1 && list.front().IsModule()) {
    InstList children;  // one module stands for what it holds
    static_cast<CInstCustom*>(list.front().inst)->CollectChildren(children);
    list.clear();
    for (CInst* child : children) list.emplace_back(child);
  }
  constexpr int kPlainModule = 1;
  HandleList result;
  for (const CInstHandle& h : list) {
    // Two components of the same type count as one kind, except plain modules, whose type says
    // nothing about their contents. Those are merged only when they are the same instance or can
    // sync.
    const bool seen = std::any_of(result.begin(), result.end(), [&h](const CInstHandle& e) {
      return e.inst == h.inst || e.CanSyncWith(h) || (e.GetTypeId() != kPlainModule && e.GetTypeId() == h.GetTypeId());
    });
    if (!seen) result.push_back(CInstHandle(h.inst));
  }
  return result;
}

// --- Acting on the selected modules ------------------------------------------------------------

void CSchematicView::ToggleSelectionPanelEdit() {
  // Read once before the loop, so that toggling one panel can't change the test for the next. In a
  // mixed selection only the locked panels are toggled, which brings them in line with the others
  // instead of swapping the two groups.
  const bool locked = SelectionHasLockedPanel();
  for (const CInstHandle& h : m_selection)
    if (h.HasPanel() && h.IsPanelLocked() == locked) h.TogglePanelEditMode();
}

void CSchematicView::ToggleSelectionShowInParent() {
  // One shown panel is enough to make this a hide for all of them; only when none is shown does it
  // turn them on.
  const bool shown = SelectionShowsInParent();
  for (const CInstHandle& h : m_selection)
    if (h.HasFrontPanels() && h.IsFrontPanelEnabled() == shown) h.SetFrontPanelEnabled(!shown);
}

void CSchematicView::SetSelectionKeepPropertiesOpen(bool on) {
  for (const CInstHandle& h : m_selection)
    if (h.HasPropertiesPanel()) h.SetModuleFlag(on);
}

void CSchematicView::ToggleSelectionPropertiesPanel() {
  for (const CInstHandle& h : m_selection)
    if (h.HasPropertiesPanel()) h.ShowPropertiesPanel();
}

void CSchematicView::ResizeSelectionBy(float dx, float dy) {
  if (m_selection.empty()) return;
  const float g = GetGridSize();
  // Only the first selected component is resized. The pixel distance becomes grid units: 20 pixels
  // at a grid size of 10 are 2 units.
  m_selection.front().ResizeBy(PointF(dx / g, dy / g));
}

void CSchematicView::MoveSelectionBy(const PointF& offset) {
  if (!m_selection.empty()) MoveHandlesBy(m_selection, offset);
}

void CSchematicView::MoveHandlesBy(const HandleList& handles, const PointF& offset) {
  const float g = GetGridSize();
  MoveHandlesByUnits(handles, PointF(offset.X / g, offset.Y / g));
}

// Returns the distance each component really moved, measured from its position before and after,
// since that can differ from the distance asked for.
std::vector<PointF> CSchematicView::MoveHandlesByUnits(const HandleList& handles, const PointF& units) {
  std::vector<PointF> taken;
  taken.reserve(handles.size());
  for (const CInstHandle& h : handles) {
    if (!h.inst) {
      // A handle without a component still gets a zero entry, so the result stays aligned with the
      // handles and can be passed to MoveHandlesEach by index.
      taken.emplace_back();
      continue;
    }
    const float x = h.inst->GetX(), y = h.inst->GetY();
    h.MoveBy(units);
    taken.emplace_back(h.inst->GetX() - x, h.inst->GetY() - y);
  }
  MoveLinksAmong(handles, units);
  return taken;
}

void CSchematicView::MoveHandlesEach(const HandleList& handles, const std::vector<PointF>& offsets,
                                     const PointF& linkUnits) {
  // Stops at the shorter of the two lists. The components may move by different distances, but the
  // bend points between them share the single distance in linkUnits.
  for (size_t i = 0; i < handles.size() && i < offsets.size(); ++i) handles[i].MoveBy(offsets[i]);
  MoveLinksAmong(handles, linkUnits);
}

// The bend points of the links among the moved components follow them; the insert point goes
// right of them, and the parent's connectors follow their new places.
void CSchematicView::MoveLinksAmong(const HandleList& handles, const PointF& units) {
  if (handles.empty()) return;
  const float g = GetGridSize();
  for (CLink* link : CInstHandle::CollectInternalLinks(handles)) CLinkHandle(link).OffsetPoints(units.X, units.Y);
  // Taken after the components have moved, and without labels or links, so that only the component
  // rectangles decide the insert point.
  const RectF b = GetHandlesBounds(handles, false, false, false);
  // The bounds are in pixels and the insert point in units: a right edge at 200 with a grid size
  // of 10 gives 20 + 4 = 24.
  m_insertPoint = PointF((b.X + b.Width) / g + 4.0f, b.Y / g);
  handles.front().SyncParentConnectors();
}

void CSchematicView::FlashSelection() {
  if (!m_pWnd || m_selection.empty()) return;
  m_pWnd->RebuildBackBuffer();
  m_selection.front().highlight = true;
  m_pWnd->RedrawSelectionArea();
  // Blocks the calling thread, so the highlighted state has to be drawn before the wait and the
  // plain state after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  m_selection.front().highlight = false;
  m_pWnd->RedrawAll();
}

// --- Hit tests ---------------------------------------------------------------------------------

bool CSchematicView::HitsComponent(const CInstHandle& h, const PointF& p, Gdiplus::Graphics* g, float lineHeight,
                                   bool ctrl) const {
  const float gs = GetGridSize();
  // A point on the body settles the test at once, without trying the labels. Outside the editor
  // only modules can be hit this way.
  if (ContainsPoint(h.GetScaledRect(gs), p)) return IsEditorRunMode() || h.IsModule();
  if ((!h.GetLabel().IsEmpty() || ctrl) && h.HitTestLabel(g, p, gs, lineHeight)) return true;
  // A miss on the label goes on to the long labels of the connectors.
  if (!IsEditorRunMode() || !h.HasVariableConnectors() || !IsSelected(h)) return false;
  // With Ctrl down, unnamed connectors count as well; their rectangle is measured for the text
  // "New Name" that LongLabelText supplies.
  for (int pin = 0; pin < h.GetPinCount(); ++pin)
    if ((ctrl || !h.GetPinName(pin).IsEmpty()) && ContainsPoint(GetConnectorLabelRect(h, pin), p)) return true;
  return false;
}

bool CSchematicView::HitTestComponent(const PointF& p, CInstHandle& out) const {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown) return false;
  // The label test needs a graphics only when a component has a label, or Ctrl is down.
  CMeasureGraphics measure(m_pWnd);
  // Negative means not yet measured. The value is shared by all components tried in this call,
  // since it depends only on the graphics and the grid size.
  float lineHeight = -1.0f;  // one label line, measured when first needed
  const bool ctrl = CtrlDown();
  const float g = GetGridSize();
  auto tries = [&](const CInstHandle& h) {
    Gdiplus::Graphics* text = nullptr;
    if ((ctrl || !h.GetLabel().IsEmpty()) && IsEditorRunMode()) {
      text = measure.Get();
      if (lineHeight < 0.0f) lineHeight = CInstHandle::GetLabelLineHeight(text, g);
    }
    return HitsComponent(h, p, text, lineHeight, ctrl);
  };
  // The selection goes first, so a selected component can still be hit where another one overlaps
  // it. Among the rest, the later child wins.
  for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
    if (tries(*it)) {
      // The handle is built anew from the component, so view state such as the highlight isn't
      // passed on.
      out = CInstHandle(it->inst);
      return true;
    }
  const std::vector<CInst*>& children = shown->GetContents()->GetChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const CInstHandle h(*it);
    if (tries(h)) {
      out = h;
      return true;
    }
  }
  return false;
}

bool CSchematicView::HitTestConnector(const PointF& p, CInstHandle& out, int& pin) const {
  // Set before any early return, so a miss always reports -1; the output handle is left untouched
  // in that case.
  pin = -1;
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown) return false;
  const float g = GetGridSize();
  auto tries = [&](const CInstHandle& h) {
    if (!ContainsPoint(h.GetScaledRect(g), p)) return false;
    const int at = h.PinAt(p, g);
    // A component covering the point without a connector there doesn't end the search, so a
    // connector of an overlapped component can still be found.
    if (at < 0) return false;
    out = CInstHandle(h.inst);
    pin = at;
    return true;
  };
  for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
    if (tries(*it)) return true;
  const std::vector<CInst*>& children = shown->GetContents()->GetChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (tries(CInstHandle(*it))) return true;
  return false;
}

// --- Bounds ------------------------------------------------------------------------------------

RectF CSchematicView::GetHandlesBounds(const HandleList& handles, bool internalLinks, bool labels,
                                       bool attachedLinks) const {
  if (handles.empty()) return {};
  const float g = GetGridSize();
  CMeasureGraphics measure(m_pWnd);
  RectF result;
  for (size_t i = 0; i < handles.size(); ++i) {
    const CInstHandle& h = handles[i];
    RectF r = h.GetScaledRect(g);
    if (labels && !h.GetLabel().IsEmpty()) r = Unite(r, h.GetLabelRect(measure.Get(), g));
    // The first rectangle is taken as it is, because uniting it with the empty result would
    // stretch the bounds to the origin.
    result = i == 0 ? r : Unite(result, r);
  }
  // True when either kind of link is asked for. When both are, the wider set of all links is used.
  if (attachedLinks || attachedLinks != internalLinks) {
    const LinkList links =
        attachedLinks ? CInstHandle::CollectAllLinks(handles) : CInstHandle::CollectInternalLinks(handles);
    for (CLink* link : links) result = Unite(result, CLinkHandle(link).GetBounds(g));
  }
  return result;
}

RectF CSchematicView::GetOverlayBounds(bool withLinks) const {
  if (m_selection.empty()) return {};
  const float g = GetGridSize();
  RectF r = GetSelectionBounds(true, true, false);
  const RectF f = GetSelectionBounds(true, false, false);
  const float n = static_cast<float>(GetAvailableActions().size());
  // The action bar under the frame.
  const float left = std::min(r.X, f.X), top = std::min(r.Y, f.Y + f.Height);
  // The width follows GetActionBarRect: with g = 10 and three actions the bar spans 25 + 60 = 85
  // pixels. The height below allows one pixel more than the bar has.
  const float right = std::max(r.X + r.Width, f.X + 2.5f * g + n * 2.0f * g);
  const float bottom = std::max(r.Y + r.Height, f.Y + f.Height + 2.0f * g + 3.0f);
  r = RectF(left, top, right - left, bottom - top);
  // The badge disc around the first selected component, with its caption below.
  auto addBadge = [&]() {
    const RectF c = m_selection.front().GetScaledRect(g);
    // Half the longer side plus five grid steps: a 40 by 20 component at g = 10 gives a radius of
    // 70, hence a box 140 wide and, with the caption, 150 high.
    const float radius = std::max(c.Width, c.Height) / 2.0f + 5.0f * g;
    const PointF centre(c.X + c.Width / 2.0f, c.Y + c.Height / 2.0f);
    r = Unite(r, RectF(centre.X - radius, centre.Y - radius, 2.0f * radius, 2.0f * radius + g));
  };
  const CInstHandle shown = GetShownModule();
  if (IsFollowingWireless()) {
    const CInstHandle current(m_follow.current), source(m_follow.source);
    auto aboveUp = [&shown](const CInstHandle& h) {
      return h.IsUpWirelessOutput() && h.GetParent().GetParent() == shown;
    };
    // The badge belongs to the view only while a followed component, or the module an up output
    // stands for, lies directly in the module shown.
    if (current.GetParent() == shown || source.GetParent() == shown || aboveUp(current) || aboveUp(source)) addBadge();
  }
  if (m_syncStep.current && CInstHandle(m_syncStep.current).GetParent() == shown) addBadge();
  if (withLinks)
    for (CLink* link : CInstHandle::CollectAllLinks(m_selection)) r = Unite(r, CLinkHandle(link).GetBounds(g));
  if (m_selection.size() == 1) {
    for (bool inputs : {true, false}) {
      const RectF labelsBox = LabelsBounds(m_selection.front(), inputs);
      // A side without named connectors returns an empty rectangle, which must not be united
      // because it would pull the bounds to the origin.
      if (labelsBox.Width > kEpsilon && labelsBox.Height > kEpsilon) r = Unite(r, labelsBox);
    }
  }
  const float a = g / 4.0f;
  // The margins differ by side: with g = 8, a is 2, which leaves 2 pixels at the left and top, 6
  // at the right and 4 at the bottom.
  return RectF(r.X - a, r.Y - a, r.Width + 2.0f * a + g / 2.0f, r.Height + 3.0f * a);
}

RectF CSchematicView::GetConnectorLabelRect(const CInstHandle& h, int pin) const {
  // A missing connector gives an empty rectangle, which ContainsPoint never matches.
  if (!h.GetConnector(pin)) return {};
  const float g = GetGridSize();
  const CString text = LongLabelText(h.GetPinName(pin));
  const PointF at = h.GetPinPosition(pin, g);
  CMeasureGraphics measure(m_pWnd);
  const RectF m = MeasureTextByFamily(measure.Get(), text, u"Arial", g * 1.1f, 0, 100000.0f);
  const float top = at.Y - g, height = m.Height + g / 2.0f;
  // Both sides keep a gap of 1.14 grid steps to the pin. With g = 10, a pin at x = 100 and a text
  // 50 wide, an input label spans 30 to 88.6 and an output label 111.4 to 171.4.
  if (h.IsInputPin(pin)) return RectF(at.X - 2.0f * g - m.Width, top, m.Width + 0.86f * g, height);
  return RectF(at.X + 1.14f * g, top, m.Width + g, height);
}

RectF CSchematicView::LabelsBounds(const CInstHandle& h, bool inputs) const {
  RectF result;
  bool any = false;
  for (int pin = 0; pin < h.GetPinCount(); ++pin) {
    if (h.IsInputPin(pin) != inputs || h.GetPinName(pin).IsEmpty()) continue;
    const RectF r = GetConnectorLabelRect(h, pin);
    // The flag marks the first named connector, whose rectangle starts the union; without one the
    // result stays empty.
    result = any ? Unite(result, r) : r;
    any = true;
  }
  return result;
}

RectF CSchematicView::GetInputLabelsBounds(const CInstHandle& h) const { return LabelsBounds(h, true); }

RectF CSchematicView::GetOutputLabelsBounds(const CInstHandle& h) const { return LabelsBounds(h, false); }

// --- Action bar --------------------------------------------------------------------------------

std::vector<SelectionAction> CSchematicView::GetAvailableActions() const {
  std::vector<SelectionAction> actions;
  if (m_selection.empty()) return actions;
  const bool one = m_selection.size() == 1;
  const CInstHandle& first = m_selection.front();
  const bool oneModule = one && first.IsModule();
  auto anySelected = [this](bool (CInstHandle::*test)() const) {
    return std::any_of(m_selection.begin(), m_selection.end(), [test](const CInstHandle& h) { return (h.*test)(); });
  };
  // Each slot answers for the action whose enumeration value equals its position, since the loop
  // below casts the index to the action.
  const bool offered[SA_Count] = {
      true,
      one,
      oneModule,
      true,
      m_selection.size() > 1,
      SelectionHasModule(),
      one && (first.CanAddPropertiesPanel() || first.CanBeProperty()),
      oneModule && first.LacksFrontPanel(),
      oneModule && first.HasFrontPanels(),
      anySelected(&CInstHandle::HasFrontPanels),
      anySelected(&CInstHandle::HasPanel),
      oneModule && first.HasOnlyStreamConnectors(),
      oneModule,
      oneModule && first.HasFrontPanels(),
  };
  // Unavailable actions leave no gap. Two components that are no modules and have no panels offer
  // kinds 0, 3 and 4, so button 1 stands for kind 3.
  for (int kind = 0; kind < SA_Count; ++kind)
    if (offered[kind]) actions.push_back(static_cast<SelectionAction>(kind));
  return actions;
}

// Translates a button's position into its action kind, because the two differ as soon as an
// earlier action is unavailable. A position outside the bar gives -1.
int CSchematicView::GetActionAt(int index) const {
  const std::vector<SelectionAction> actions = GetAvailableActions();
  return index >= 0 && index < static_cast<int>(actions.size()) ? actions[index] : -1;
}

RectF CSchematicView::GetActionBarRect(const RectF* selectionFrame) const {
  const RectF f = selectionFrame ? *selectionFrame : GetSelectionBounds(true, false, false);
  const float g = GetGridSize();
  const float n = static_cast<float>(GetAvailableActions().size());
  // The 2.5 grid steps beyond the buttons are half a step before the first one and two steps after
  // the last.
  return RectF(f.X, f.Y + f.Height, 2.5f * g + n * 2.0f * g, 2.0f * g + 2.0f);
}

RectF CSchematicView::GetActionButtonRect(int index, const RectF* selectionFrame) const {
  const RectF f = selectionFrame ? *selectionFrame : GetSelectionBounds(true, false, false);
  const float g = GetGridSize();
  // With g = 10, button 2 starts 45 pixels right of the frame's left edge and is 20 pixels square,
  // one pixel below the frame.
  return RectF(f.X + index * 2.0f * g + g / 2.0f, f.Y + f.Height + 1.0f, 2.0f * g, 2.0f * g);
}

int CSchematicView::HitTestActionBar(const PointF& p) const {
  const RectF f = GetSelectionBounds(true, false, false);
  // An empty frame means there is nothing for a bar to hang under. The frame is computed once here
  // and handed to each button's rectangle.
  if (f.Width <= kEpsilon || f.Height <= kEpsilon) return -1;
  const int n = static_cast<int>(GetAvailableActions().size());
  for (int i = 0; i < n; ++i)
    if (ContainsPoint(GetActionButtonRect(i, &f), p)) return i;
  return -1;
}

CString CSchematicView::GetSelectionActionName(int kind) {
  // Out-of-range kinds are accepted, so the -1 from GetActionAt gives an empty name, and a hint of
  // 0 in the method below.
  return kind >= 0 && kind < SA_Count ? CString(kActionTexts[kind].name) : CString();
}

int CSchematicView::GetSelectionActionHintId(int kind) {
  return kind >= 0 && kind < SA_Count ? kActionTexts[kind].hintId : 0;
}
