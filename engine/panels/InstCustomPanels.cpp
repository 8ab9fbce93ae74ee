// The module's panels: registration, the current and remembered panel, the queries on them, the
// automatic panel sets and the editor's switches between plain box, front panel and properties
// panel (with the animated resize).
#include <algorithm>
#include <cmath>

#include "engine/modules/AutoPanelSets.h"
#include "engine/core/EngineSettings.h"
#include "engine/support/GuiItemList.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/moduletypes/ModulePropertyHooks.h"
#include "engine/moduletypes/PanelEngine.h"
#include "engine/moduletypes/SchematicWindow.h"

namespace {

// Stands in while no hooks are set, so callers of GetModulePropertyHooks need no null test.
IModulePropertyHooks g_noPropertyHooks;
IModulePropertyHooks* g_propertyHooks = nullptr;

// The present automatic set made active, or a new one created active.
template <class Set>
void ActivateOrCreate(CInstCustom* module, std::unique_ptr<Set>& set) {
  // An existing set is reused, not replaced, so pointers to it stay valid when it is switched off
  // and on again.
  if (set)
    set->SetActive(true);
  else
    set = std::make_unique<Set>(module, true);
}

// A record may announce a set although the module has a panel of that kind of its own (a damaged
// or hand-made file): the block is still read, into a set that waits suspended.
template <class Set>
Set* SetForLoad(CInstCustom* module, std::unique_ptr<Set>& set) {
  // The new set has to end up suspended, not merely inactive, because RemovePanel wakes a set only
  // if IsSuspended says so.
  if (!set) {
    set = std::make_unique<Set>(module, false);
    set->SetActive(true);
    set->Suspend();
  }
  return set.get();
}

// A float of a panel size as a whole number that an int holds.
int ToInt(float value) {
  // Converting a float outside the range of int is undefined in C++, hence the clamp. 12.9 becomes
  // 12, 3e9 becomes 1000000, and infinity or NaN becomes 0.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f));
}

}  // namespace

// Returns the previous hooks so that a caller can put them back; null selects the default object
// again. The pointer is not owned, so the hooks must outlive their use.
IModulePropertyHooks* SetModulePropertyHooks(IModulePropertyHooks* hooks) {
  IModulePropertyHooks* previous = g_propertyHooks;
  g_propertyHooks = hooks;
  return previous;
}

IModulePropertyHooks& GetModulePropertyHooks() { return g_propertyHooks ? *g_propertyHooks : g_noPropertyHooks; }

// --- Registration -----------------------------------------------------------------------------------

void CInstCustom::AddPanel(CInstModuleGui* panel) {
  // Null shows the plain box: both pointers are cleared, but the registered panels stay in
  // m_panels and can be shown again.
  if (!panel) {
    m_pCurrentPanel = nullptr;
    m_pRememberedFrontPanel = nullptr;
    SortBoundaryPrimitives();
    return;
  }
  // Registering a panel twice would leave a dangling entry after RemovePanel, which erases just
  // one.
  if (std::find(m_panels.begin(), m_panels.end(), panel) != m_panels.end()) return;
  const bool properties = panel->IsPropertiesPanel();
  CAutoPanelSetBase* set = AutoSetOfKind(properties);
  // A panel of the module's own displaces the automatic set of the same kind. The set's own panel
  // is exempt, as it would otherwise suspend itself on being registered.
  if (set && set->IsActive() && panel != set->GetPanel()) set->Suspend();
  m_panels.push_back(panel);
  // A properties panel is only registered here and waits for ToggleProperties or ApplyPanelMode to
  // show it. A front panel becomes current at once.
  if (properties) return;
  m_pCurrentPanel = panel;
  m_pRememberedFrontPanel = panel;
  panel->UpdatePanelArea();
  SortBoundaryPrimitives();
}

void CInstCustom::RemovePanel(CInstModuleGui* panel) {
  if (!panel || std::find(m_panels.begin(), m_panels.end(), panel) == m_panels.end()) return;
  if (!m_destroying) {
    CAutoPanelSetBase* set = AutoSetOfKind(panel->IsPropertiesPanel());
    // The counterpart of the suspension in AddPanel: when a panel of the module's own goes, the
    // waiting automatic set of that kind returns. During destruction nothing is woken.
    if (set && set->IsSuspended() && panel != set->GetPanel()) set->SetActive(true);
  }
  if (m_pCurrentPanel == panel) m_pCurrentPanel = nullptr;
  // The position is looked up again because waking the set may change m_panels, which would
  // invalidate an iterator from the first test.
  m_panels.erase(std::find(m_panels.begin(), m_panels.end(), panel));
  // Removing a panel other than the remembered one makes the remembered one current, so taking
  // away a shown properties panel brings the front panel back, or the plain box if none is
  // remembered.
  if (m_pRememberedFrontPanel == panel)
    m_pRememberedFrontPanel = nullptr;
  else if (!m_destroying)
    m_pCurrentPanel = m_pRememberedFrontPanel;
}

// --- Queries ----------------------------------------------------------------------------------------

CInstModuleGui* CInstCustom::GetFrontPanel() const {
  // With several front panels, the one registered first is the answer, whichever is being shown.
  for (CInstModuleGui* panel : m_panels)
    if (!panel->IsPropertiesPanel()) return panel;
  return nullptr;
}

CInstModuleGui* CInstCustom::GetPropertiesPanel() const {
  for (CInstModuleGui* panel : m_panels)
    if (panel->IsPropertiesPanel()) return panel;
  return nullptr;
}

int CInstCustom::CountFrontPanels() const {
  return static_cast<int>(
      std::count_if(m_panels.begin(), m_panels.end(), [](CInstModuleGui* panel) { return !panel->IsPropertiesPanel(); }));
}

// An active automatic front panel counts as lacking one, because it steps aside as soon as a real
// one is added. The properties query below follows the same rule.
bool CInstCustom::LacksFrontPanel() const { return IsAutoFrontPanelActive() || !HasFrontPanel(); }
bool CInstCustom::CanAddPropertiesPanel() const { return IsAutoPropertiesActive() || !HasPropertiesPanel(); }
bool CInstCustom::IsShowingPropertiesPanel() const { return m_pCurrentPanel && m_pCurrentPanel->IsPropertiesPanel(); }

// Gives the byte that ApplyPanelMode understands: 0 for the plain box, 254 for a front panel, 1
// for the properties panel alone and 3 for the properties panel with a front panel to return to.
uint8_t CInstCustom::GetPanelMode() const {
  if (!m_pCurrentPanel) return 0;
  if (!m_pCurrentPanel->IsPropertiesPanel()) return 254;
  return m_pRememberedFrontPanel ? 3 : 1;
}

Gdiplus::RectF CInstCustom::GetPanelRect() const {
  return m_pCurrentPanel ? m_pCurrentPanel->GetViewRect() : Gdiplus::RectF();
}

void CInstCustom::SetPanelRect(const Gdiplus::RectF& rect) {
  if (m_pCurrentPanel) m_pCurrentPanel->ResizePanel(rect, true);
}

void CInstCustom::SetFrontPanelEnabled(uint8_t enabled) {
  if (CInstModuleGui* panel = GetFrontPanel()) panel->SetShownInParent(enabled);
}

bool CInstCustom::IsFrontPanelEnabled() const {
  CInstModuleGui* panel = GetFrontPanel();
  return panel && panel->IsShownInParent();
}

// The plain box counts as framed.
bool CInstCustom::PanelHasFrame() const { return !m_pCurrentPanel || m_pCurrentPanel->HasFrame(); }

bool CInstCustom::TestPanelFlags(uint8_t mask) const { return m_pCurrentPanel && m_pCurrentPanel->HasFlag(mask); }

void CInstCustom::UpdatePanelAndSort() {
  if (m_pCurrentPanel) m_pCurrentPanel->UpdatePanelArea();
  SortBoundaryPrimitives();
}

bool CInstCustom::GetPanelGuiItems(CGuiItemList& list, bool firstFrontPanel, bool properties) {
  // firstFrontPanel takes precedence over properties; with neither set, the current panel is
  // asked. GetPanelWirelessOuts chooses in the same way.
  CInstModuleGui* panel = firstFrontPanel ? GetFrontPanel() : !properties ? m_pCurrentPanel : GetPropertiesPanel();
  return panel && panel->CollectGuiItems(list);
}

bool CInstCustom::GetPanelWirelessOuts(InstList& list, CInstWirelessOut** wirelessOut, bool firstFrontPanel,
                                       bool properties) {
  CInstModuleGui* panel = firstFrontPanel ? GetFrontPanel() : !properties ? m_pCurrentPanel : GetPropertiesPanel();
  return panel && panel->CollectWirelessReceivers(list, wirelessOut);
}

float CInstCustom::GetBoxWidth() const {
  // m_boxWidth keeps the plain box's size while a panel is shown, so changing m_pCurrentPanel
  // alone changes the answer. AnimateSwitch depends on this.
  return m_pCurrentPanel ? m_pCurrentPanel->GetBoxWidth() : static_cast<float>(m_boxWidth);
}

float CInstCustom::GetBoxHeight() const {
  return m_pCurrentPanel ? m_pCurrentPanel->GetBoxHeight() : static_cast<float>(m_boxHeight);
}

bool CInstCustom::ContainsPanelPoint(float x, float y) {
  return m_pCurrentPanel && m_pCurrentPanel->ContainsPanelPoint(x, y);
}

void CInstCustom::OnMouseEvent(CGuiMouseEvent* event) {
  if (m_pCurrentPanel) m_pCurrentPanel->OnMouseEvent(event);
}

// The module record's panel mode, applied once the contents are read.
void CInstCustom::ApplyPanelMode(uint8_t mode) {
  m_pRememberedFrontPanel = nullptr;
  switch (mode) {
    case 0:
      m_pCurrentPanel = nullptr;
      break;
    case 1:
    case 3:
      // Modes 1 and 3 show the same panel. They differ in what closing it leads to: the plain box
      // after 1, the front panel after 3.
      m_pCurrentPanel = GetPropertiesPanel();
      if (mode == 3) m_pRememberedFrontPanel = GetFrontPanel();
      GetModulePropertyHooks().CreatePropertyModules(this);
      break;
    // Takes 254 and every other value. If the module has no front panel, both pointers become null
    // and the plain box appears.
    default:
      m_pCurrentPanel = GetFrontPanel();
      m_pRememberedFrontPanel = m_pCurrentPanel;
      break;
  }
}

// --- Automatic panel sets -----------------------------------------------------------------------------

CAutoPanelSetBase* CInstCustom::AutoSetOfKind(bool properties) const {
  if (properties) return m_pAutoPropertiesSet.get();
  return m_pAutoFrontPanelSet.get();
}

// True when a panel of the kind is registered that is not the automatic set's own.
bool CInstCustom::HasOwnPanelOfKind(bool properties) const {
  // If there is no automatic set, every registered panel of the kind counts as the module's own.
  const CAutoPanelSetBase* set = AutoSetOfKind(properties);
  for (CInstModuleGui* panel : m_panels)
    if (panel->IsPropertiesPanel() == properties && (!set || panel != set->GetPanel())) return true;
  return false;
}

void CInstCustom::UpdateAutoFrontPanel() {
  if (!HasOwnPanelOfKind(false)) ActivateOrCreate(this, m_pAutoFrontPanelSet);
}

void CInstCustom::UpdateAutoPropertiesPanel() {
  if (!HasOwnPanelOfKind(true)) ActivateOrCreate(this, m_pAutoPropertiesSet);
}

void CInstCustom::RemoveAutoFrontPanel() { SuspendAutoSet(m_pAutoFrontPanelSet.get()); }

void CInstCustom::RemoveAutoPropertiesPanel() { SuspendAutoSet(m_pAutoPropertiesSet.get()); }

// Only an active set is suspended, so a second call does nothing and does not sort the boundaries
// again.
void CInstCustom::SuspendAutoSet(CAutoPanelSetBase* set) {
  if (!set || !set->IsActive()) return;
  set->Suspend();
  UpdatePanelAndSort();
}

CAutoFrontPanelSet* CInstCustom::AutoFrontPanelSetForLoad() {
  // Does nothing when the module has a front panel of its own; SetForLoad then supplies a
  // suspended set, so the caller always gets one to read into.
  UpdateAutoFrontPanel();
  return SetForLoad(this, m_pAutoFrontPanelSet);
}

CAutoPropertiesSet* CInstCustom::AutoPropertiesSetForLoad() {
  UpdateAutoPropertiesPanel();
  return SetForLoad(this, m_pAutoPropertiesSet);
}

// Also answers for a suspended set; null means that no set was ever created, or that the set has
// no panel.
CInstModuleGui* CInstCustom::GetAutoFrontPanelGui() const {
  return m_pAutoFrontPanelSet ? m_pAutoFrontPanelSet->GetPanel() : nullptr;
}
CInstWirelessIn* CInstCustom::GetAutoFrontPanelWirelessIn() const {
  return m_pAutoFrontPanelSet ? m_pAutoFrontPanelSet->GetWirelessIn() : nullptr;
}
CInstWirelessOut* CInstCustom::GetAutoFrontPanelWirelessOut() const {
  return m_pAutoFrontPanelSet ? m_pAutoFrontPanelSet->GetWirelessOut() : nullptr;
}
CInstModuleGui* CInstCustom::GetAutoPropertiesGui() const {
  return m_pAutoPropertiesSet ? m_pAutoPropertiesSet->GetPanel() : nullptr;
}
CInstWirelessOut* CInstCustom::GetAutoPropertiesWirelessOut() const {
  return m_pAutoPropertiesSet ? m_pAutoPropertiesSet->GetWirelessOut() : nullptr;
}
bool CInstCustom::IsAutoFrontPanelActive() const { return m_pAutoFrontPanelSet && m_pAutoFrontPanelSet->IsActive(); }
bool CInstCustom::IsAutoPropertiesActive() const { return m_pAutoPropertiesSet && m_pAutoPropertiesSet->IsActive(); }
bool CInstCustom::IsAutoFrontPanelGui(const CInst* inst) const {
  // The null test matters: without it a null inst would match a missing automatic panel.
  return inst && inst == static_cast<const CInst*>(GetAutoFrontPanelGui());
}
bool CInstCustom::IsAutoFrontPanelWirelessIn(const CInst* inst) const {
  return inst && inst == static_cast<const CInst*>(GetAutoFrontPanelWirelessIn());
}
bool CInstCustom::IsAutoFrontPanelWirelessOut(const CInst* inst) const {
  return inst && inst == static_cast<const CInst*>(GetAutoFrontPanelWirelessOut());
}
bool CInstCustom::IsAutoPropertiesGui(const CInst* inst) const {
  return inst && inst == static_cast<const CInst*>(GetAutoPropertiesGui());
}
bool CInstCustom::IsAutoPropertiesWirelessOut(const CInst* inst) const {
  return inst && inst == static_cast<const CInst*>(GetAutoPropertiesWirelessOut());
}

// --- Toggles ------------------------------------------------------------------------------------------------

void CInstCustom::ToggleFrontPanel() {
  const bool showingProperties = IsShowingPropertiesPanel();
  // Steps through the states: properties panel to front panel, front panel to plain box, plain box
  // to front panel.
  CInstModuleGui* target = showingProperties ? GetFrontPanel() : m_pCurrentPanel ? nullptr : GetFrontPanel();
  // Remembering the target as well, null included, makes a later closing of the properties panel
  // return to the state chosen here.
  m_pRememberedFrontPanel = target;
  if (showingProperties) {
    GetModulePropertyHooks().DeletePropertyModules(this);
    GetModulePropertyHooks().RefreshPropertiesWirelessOuts(this);
  }
  SwitchPanel(target, false, false);
}

void CInstCustom::ToggleProperties() {
  // A pin lasts for one opening only; each toggle drops it.
  m_propertiesPinned = false;
  const bool showingProperties = IsShowingPropertiesPanel();
  // Closing returns to the remembered front panel, or to the plain box when that is null.
  CInstModuleGui* target = showingProperties ? m_pRememberedFrontPanel : GetPropertiesPanel();
  const bool opening = target && target->IsPropertiesPanel();
  if (opening) {
    // The property modules are created before the switch, so they exist when the panel is first
    // laid out and measured.
    GetModulePropertyHooks().CreatePropertyModules(this);
    GetModulePropertyHooks().RefreshPropertiesWirelessOuts(this);
    RefreshPropertyModules();
  }
  if (showingProperties) {
    GetModulePropertyHooks().DeletePropertyModules(this);
    GetModulePropertyHooks().RefreshPropertiesWirelessOuts(this);
  }
  SwitchPanel(target, opening, showingProperties);
}

void CInstCustom::SwitchPanel(CInstModuleGui* target, bool openingProperties, bool closingProperties) {
  if (GetEngine() && EngineSettings().GetAnimateModules())
    AnimateSwitch(target, openingProperties, closingProperties);
  else
    m_pCurrentPanel = target;
  // Needed even after an animation, which runs no step at all when both sizes are equal.
  UpdatePanelAndSort();
}

// The module's box in the pixels of the schematic window that shows its parent.
Gdiplus::RectF CInstCustom::GetWindowRect() {
  // Without a parent, the zoom is taken as 1 and the view origin as (0, 0).
  CInstCustom* parent = GetParent();
  const float zoom = parent ? parent->GetZoom() : 1.0f;
  const Gdiplus::PointF view = parent ? parent->GetViewOrigin() : Gdiplus::PointF();
  Gdiplus::RectF rect = GetRect(zoom);
  rect.X -= view.X;
  rect.Y -= view.Y;
  return rect;
}

void CInstCustom::AnimateSwitch(CInstModuleGui* target, bool openingProperties, bool closingProperties) {
  // The sizes must be read on both sides of the assignment, because GetBoxWidth and GetBoxHeight
  // ask whichever panel is current.
  const float w0 = GetBoxWidth();
  const float h0 = GetBoxHeight();
  m_pCurrentPanel = target;
  const float w1 = GetBoxWidth();
  const float h1 = GetBoxHeight();
  const int area = ToInt(std::max(w0 * h0, w1 * h1));
  // Larger boxes move in larger steps so that the animation does not drag. A box of 40 by 30 has
  // area 1200 and k 3, so a speed of 2 gives a step of 6; below area 800, k is 1.
  const int k = area / 400 < 2 ? 1 : area / 400;
  // A speed of 0 or less would never arrive: every step moves at least one unit.
  const float step = static_cast<float>(std::max(1, EngineSettings().GetModuleAnimationSpeed() * k));
  // Stops exactly on the target, which the != tests of the loops rely on. From 10 to 24 with a
  // step of 6, the widths are 16, 22 and 24.
  auto toward = [step](float from, float to) { return from < to ? std::min(from + step, to) : std::max(from - step, to); };
  for (float w = w0; w != w1;) {
    w = toward(w, w1);
    ApplyAnimationStep(w, h0, true, step, openingProperties, closingProperties);
  }
  // The height changes only after the width has arrived, so these steps pass the final width.
  for (float h = h0; h != h1;) {
    h = toward(h, h1);
    ApplyAnimationStep(w1, h, false, step, openingProperties, closingProperties);
  }
}

void CInstCustom::ApplyAnimationStep(float width, float height, bool horizontal, float step, bool openingProperties,
                                     bool closingProperties) {
  // Taken before the resize, since the area the old box covered has to be repainted too.
  const Gdiplus::RectF before = GetWindowRect();
  if (m_pCurrentPanel) {
    m_pCurrentPanel->SetBoxSize(width, height);
    m_pCurrentPanel->ResizePanel(m_pCurrentPanel->GetPanelViewRect(), false);
  } else {
    // Overwrites the plain box's stored size with intermediate values. The last step of each
    // direction carries the size read at the start, which restores it.
    m_boxWidth = ToInt(width);
    m_boxHeight = ToInt(height);
  }
  UpdatePanelAndSort();
  IPanelEngine* panelEngine = GetPanelEngine(m_pSynth);
  ISchematicWindow* window = panelEngine ? panelEngine->GetSchematicView() : nullptr;
  // The new size is already applied at this point; without a window only the shifting and
  // repainting are left out.
  if (!window) return;
  CInstCustom* parent = GetParent();
  const float zoom = parent ? parent->GetZoom() : 1.0f;
  // Counts the units the module was moved while opening, separately for each direction, so that
  // closing can move it back.
  uint8_t& shift = horizontal ? m_propertiesShiftX : m_propertiesShiftY;
  if (openingProperties && zoom > 0.0f) {
    // Keep the opened panel inside the window: move left (up) by whole units while x (y) stays above 0.
    const Gdiplus::RectF rect = GetWindowRect();
    const CRect client = window->GetClientRect();
    const float overhang = horizontal ? rect.X + rect.Width - static_cast<float>(client.right)
                                      : rect.Y + rect.Height - static_cast<float>(client.bottom);
    if (overhang > 0.0f) {
      // The shift is a byte: the module moves no further than it can be given back.
      const int moveBy = std::min(ToInt(std::floor(overhang / zoom)) + 1, 255 - shift);
      const int position = horizontal ? GetX() : GetY();
      // The move is made in full or not at all: at position 4 a move of 4 is skipped, because the
      // module would land on 0.
      if (moveBy > 0 && position - moveBy > 0) {
        MoveBy(horizontal ? Gdiplus::PointF(static_cast<float>(-moveBy), 0.0f)
                          : Gdiplus::PointF(0.0f, static_cast<float>(-moveBy)));
        shift = static_cast<uint8_t>(shift + moveBy);
      }
    }
  } else if (closingProperties && shift > 0) {
    // Gives back at most one step at a time and never more than was taken: a shift of 9 with step
    // 6 returns 6, then 3.
    const int moveBy = std::min(ToInt(step), static_cast<int>(shift));
    MoveBy(horizontal ? Gdiplus::PointF(static_cast<float>(moveBy), 0.0f)
                      : Gdiplus::PointF(0.0f, static_cast<float>(moveBy)));
    shift = static_cast<uint8_t>(shift - moveBy);
  }
  const Gdiplus::RectF after = GetWindowRect();
  // The union of the old and new boxes is repainted, so a shrinking or moving box leaves no
  // remains behind. The margin of half a grid unit covers what is drawn just beyond the edge.
  const float left = std::min(before.X, after.X);
  const float top = std::min(before.Y, after.Y);
  const float right = std::max(before.X + before.Width, after.X + after.Width);
  const float bottom = std::max(before.Y + before.Height, after.Y + after.Height);
  const int margin = static_cast<int>(zoom / 2.0f);
  window->RedrawRect(CRect(ToInt(std::nearbyint(left)) - margin, ToInt(std::nearbyint(top)) - margin,
                           ToInt(std::nearbyint(right)) + margin, ToInt(std::nearbyint(bottom)) + margin));
}

// Each connector row takes 2 units and the box 2 more: 3 inputs and 5 outputs need a height of 12.
// DrawConnectorTags uses the same row spacing, so the two must change together.
int CInstCustom::MinimumBoxHeight() const { return 2 * std::max(GetInputCount(), GetOutputCount()) + 2; }
