// The component handle's GUI and label hit tests, module and panel switches, wireless partners
// and the structure edits the undo actions need (parent connectors, deletion, quiet relinking).
#include <algorithm>

#include "editor/handle/InstHandle.h"
#include "editor/handle/TypeIds.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/moduletypes/ModulePropertyHooks.h"
#include "engine/panels/InstProperty.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "ruby/component/InstRubyEdit.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr int kViewType = 7;
// Line height and label width are both measured with this role at size 1.1 x scale, so the hit box
// fits one and the same font.
constexpr ThemeFontRole kLabelFontRole = 7;

// The left and top edges belong to the rectangle, the right and bottom edges do not, so a point on
// the border of two touching rectangles hits just one of them.
bool InRect(const RectF& r, PointF p) { return p.X >= r.X && p.Y >= r.Y && p.X < r.X + r.Width && p.Y < r.Y + r.Height; }

// The point in grid units relative to the component's position.
PointF LocalPoint(CInst* inst, PointF point, float scale) {
  // For example, X = 120 at scale 10 is 12 grid units, which is 4 for a component at X = 8. The
  // scale must not be zero; the callers check that first.
  return PointF(point.X / scale - inst->GetX(), point.Y / scale - inst->GetY());
}

// The components a wireless component is joined to: a wireless input's sources, a wireless
// output's receivers; false for any other type.
bool PartnerList(const CInstHandle& h, InstList& out) {
  // The type decides which cast is valid, so it is tested before the component is touched. True
  // with an empty list means a wireless component without partners, which the callers treat
  // differently from false.
  const int type = h.GetTypeId();
  if (type == TypeIds::kWirelessIn) {
    static_cast<CInstWirelessIn*>(h.inst)->AppendSources(out);
    return true;
  }
  if (type == TypeIds::kModuleWirelessOut || type == TypeIds::kUpWirelessOut) {
    for (CInstWirelessIn* r : static_cast<CInstWirelessOut*>(h.inst)->GetReceivers()) out.push_back(r);
    return true;
  }
  return false;
}

int PositionOf(const InstList& list, const CInst* inst) {
  auto it = std::find(list.begin(), list.end(), inst);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The "Properties" View wireless outputs in the module's scope.
InstList PropertiesOutputs(CInstCustom* m) {
  // The module must not be null; the callers test it. The result is a separate list, so work on
  // the outputs does not change what is being looped over.
  InstList outputs;
  m->CollectWirelessOutsByName(nullptr, outputs, kViewType, CString("Properties"));
  return outputs;
}

}  // namespace

// The leading :: calls the free function of the same name; without it the method would be found
// instead.
bool CInstHandle::HasOnlyStreamConnectors() const { return Module() && ::HasOnlyStreamConnectors(inst); }

// --- Geometry and hit tests --------------------------------------------------------------------

RectF CInstHandle::GetPanelRect(float scale) const {
  if (!Module()) return {};
  RectF r = Module()->GetPanelRect();
  // The module keeps the rectangle unscaled; a width of 20 is returned as 150 at scale 7.5.
  // SetPanelRect divides by the same factor, so a rectangle read and written back at one scale
  // keeps its place.
  if (scale != 1.0f) r = RectF(r.X * scale, r.Y * scale, r.Width * scale, r.Height * scale);
  return r;
}

void CInstHandle::SetPanelRect(const RectF& rect, float scale) const {
  if (!Module()) return;
  RectF r = rect;
  // The scale is a divisor here and must not be zero.
  if (scale != 1.0f) r = RectF(r.X / scale, r.Y / scale, r.Width / scale, r.Height / scale);
  Module()->SetPanelRect(r);
}

PointF CInstHandle::GetPanelOffset(float scale) const { return Module() ? PointF(2.0f * scale, 0.0f) : PointF(); }

// The height does not depend on the label, so a caller testing many components can measure once
// and pass the result to the overloads that take a line height.
float CInstHandle::GetLabelLineHeight(Gdiplus::Graphics* g, float scale) {
  if (!g) return 0.0f;
  Gdiplus::Font* font = CreateThemeFont(kLabelFontRole, 1.1f * scale);
  // The layout width of 1000 leaves room for the sample word on one line. The font is released
  // right after measuring, since each call creates its own.
  const float height = MeasureText(g, CString("Dummy"), font, 1000.0f).Height;
  delete font;
  return height;
}

RectF CInstHandle::GetLabelRect(Gdiplus::Graphics* g, float scale) const {
  return inst && g ? GetLabelRect(g, scale, GetLabelLineHeight(g, scale)) : RectF();
}

// The box before the label's own width is known: the component's label area, one line high.
static RectF LabelBand(CInst* inst, float scale, float lineHeight) {
  // The component's label area is in grid units and is scaled here. The box starts 0.3 of a line
  // above it and is 1.4 lines high: with a line height of 10 and a scaled top of 100, it runs from
  // 97 to 111.
  const RectF r = inst->GetLabelRect(PointF(static_cast<float>(inst->GetX()), static_cast<float>(inst->GetY())));
  return RectF(r.X * scale, r.Y * scale - 0.3f * lineHeight, r.Width * scale, 1.4f * lineHeight);
}

// Only X and the width depend on the label text; Y and the height come straight from LabelBand.
// HitTestLabel relies on this.
RectF CInstHandle::GetLabelRect(Gdiplus::Graphics* g, float scale, float lineHeight) const {
  if (!inst || !g) return {};
  RectF result = LabelBand(inst, scale, lineHeight);
  const CString label = inst->GetLabel();
  if (!label.IsEmpty()) {
    Gdiplus::Font* font = CreateThemeFont(kLabelFontRole, 1.1f * scale);
    const RectF t = MeasureText(g, label, font, 1000.0f);
    delete font;
    // A wide label grows evenly to both sides of the label area. With an area 60 wide at X = 100
    // and text 80 wide and 10 high, X becomes 90 and the width 86. This must come before the width
    // is overwritten. A narrower label keeps X and only gets a smaller width.
    if (t.Width > result.Width) result.X -= (t.Width - result.Width) / 2.0f;
    result.Width = t.Width + 0.6f * t.Height;
  }
  return result;
}

int CInstHandle::HitTestGui(PointF point, float scale) const {
  // The scale is a divisor in LocalPoint, so zero is answered with 0 here.
  if (!inst || scale == 0.0f) return 0;
  return inst->HitTestGui(LocalPoint(inst, point, scale));
}

bool CInstHandle::ContainsPanelPoint(PointF point, float scale) const {
  // Outside the editor's run mode the panel never takes the point, whatever its position.
  if (!inst || scale == 0.0f || !IsEditorRunMode()) return false;
  const PointF local = LocalPoint(inst, point, scale);
  return inst->ContainsPanelPoint(local.X, local.Y);
}

bool CInstHandle::HitTestLabel(Gdiplus::Graphics* g, PointF point, float scale) const {
  // Without a graphics object the measured height is 0 and the overload then returns false.
  return HitTestLabel(g, point, scale, GetLabelLineHeight(g, scale));
}

bool CInstHandle::HitTestLabel(Gdiplus::Graphics* g, PointF point, float scale, float lineHeight) const {
  if (!inst || !g || !IsEditorRunMode()) return false;
  // The label's width is measured only for a point at its height.
  const RectF band = LabelBand(inst, scale, lineHeight);
  // The band has the same top and height as the final label box, so this quick test rejects no
  // point that the full test would accept.
  if (point.Y < band.Y || point.Y >= band.Y + band.Height) return false;
  return InRect(GetLabelRect(g, scale, lineHeight), point);
}

bool CInstHandle::HitTestPropertiesButton(PointF point, float scale) const {
  if (!IsEditorRunMode() || !HasPropertiesPanel()) return false;
  const RectF r = GetScaledRect(scale);
  // The button is 2 x 2 grid units, one unit in from the right edge and flush with the bottom. At
  // scale 10, with the right edge at 200 and the bottom at 100, it covers X from 170 to 190 and Y
  // from 80 to 100.
  const RectF button(r.X + r.Width - 3.0f * scale, r.Y + r.Height - 2.0f * scale, 2.0f * scale, 2.0f * scale);
  return InRect(button, point);
}

void CInstHandle::PaintAt(Gdiplus::Graphics* g, float scale, PointF offset) const {
  if (!inst || !g) return;
  CGraphicsQualityScope quality(g, false);
  // Shifts the drawing so that the given offset lands at the origin. The opposite shift after
  // painting undoes it, so the caller can go on using the same graphics object.
  g->TranslateTransform(-offset.X, -offset.Y);
  inst->PaintBody(g, scale, nullptr);
  g->TranslateTransform(offset.X, offset.Y);
}

// --- Modules and panels ------------------------------------------------------------------------

bool CInstHandle::HasPanel() const { return Module() && Module()->GetCurrentPanel(); }
bool CInstHandle::HasFrontPanel() const { return Module() && Module()->HasFrontPanel(); }
bool CInstHandle::HasFrontPanels() const { return Module() && Module()->CountFrontPanels() > 0; }
bool CInstHandle::HasPropertiesPanel() const { return Module() && Module()->HasPropertiesPanel(); }
bool CInstHandle::IsShowingPropertiesPanel() const { return Module() && Module()->IsShowingPropertiesPanel(); }
bool CInstHandle::IsPanelVisible() const { return Module() && Module()->PanelHasFrame(); }
bool CInstHandle::TestPanelFlags(uint8_t bits) const { return Module() && Module()->TestPanelFlags(bits); }
bool CInstHandle::LacksFrontPanel() const { return Module() && Module()->LacksFrontPanel(); }
bool CInstHandle::CanAddPropertiesPanel() const { return Module() && Module()->CanAddPropertiesPanel(); }
// LacksFrontPanel is true only when there is a module, which is why Module() is used here without
// another test. The next method relies on CanAddPropertiesPanel in the same way.
bool CInstHandle::IsAutoFrontPanelOn() const { return LacksFrontPanel() && Module()->IsAutoFrontPanelActive(); }
bool CInstHandle::IsAutoPropertiesOn() const { return CanAddPropertiesPanel() && Module()->IsAutoPropertiesActive(); }

void CInstHandle::ToggleAutoFrontPanel() const {
  CInstCustom* m = Module();
  // A module for which LacksFrontPanel is false is left alone, so neither branch runs for it.
  if (!m || !m->LacksFrontPanel()) return;
  if (m->IsAutoFrontPanelActive()) m->RemoveAutoFrontPanel();
  else m->UpdateAutoFrontPanel();
}

void CInstHandle::ToggleAutoPropertiesPanel() const {
  CInstCustom* m = Module();
  // The same pattern as for the front panel, with CanAddPropertiesPanel as the condition.
  if (!m || !m->CanAddPropertiesPanel()) return;
  if (m->IsAutoPropertiesActive()) m->RemoveAutoPropertiesPanel();
  else m->UpdateAutoPropertiesPanel();
}

// This and the four getters after it give an empty handle unless the matching automatic panel is
// active, so callers should test the result before using it.
CInstHandle CInstHandle::GetAutoFrontPanelGui() const {
  return CInstHandle(Module() && Module()->IsAutoFrontPanelActive() ? Module()->GetAutoFrontPanelGui() : nullptr);
}
CInstHandle CInstHandle::GetAutoFrontPanelWirelessIn() const {
  return CInstHandle(Module() && Module()->IsAutoFrontPanelActive() ? Module()->GetAutoFrontPanelWirelessIn() : nullptr);
}
CInstHandle CInstHandle::GetAutoFrontPanelWirelessOut() const {
  return CInstHandle(Module() && Module()->IsAutoFrontPanelActive() ? Module()->GetAutoFrontPanelWirelessOut() : nullptr);
}
CInstHandle CInstHandle::GetAutoPropertiesGui() const {
  return CInstHandle(Module() && Module()->IsAutoPropertiesActive() ? Module()->GetAutoPropertiesGui() : nullptr);
}
CInstHandle CInstHandle::GetAutoPropertiesWirelessOut() const {
  return CInstHandle(Module() && Module()->IsAutoPropertiesActive() ? Module()->GetAutoPropertiesWirelessOut() : nullptr);
}

void CInstHandle::ShowFrontPanel() const {
  // The module's switch toggles: it is used only when the front panel is not shown yet.
  CInstCustom* m = Module();
  // It switches in two cases: no panel is shown at all, or the properties panel is shown. With the
  // front panel already in view, toggling would take it away.
  if (m && m->HasFrontPanel() && (!m->GetCurrentPanel() || m->IsShowingPropertiesPanel())) m->ToggleFrontPanel();
}

void CInstHandle::ShowPropertiesPanel() const {
  if (Module() && Module()->HasPropertiesPanel()) Module()->ToggleProperties();
}

void CInstHandle::SetFrontPanelEnabled(bool enabled) const {
  if (Module()) Module()->SetFrontPanelEnabled(enabled ? 1 : 0);
}

bool CInstHandle::IsFrontPanelEnabled() const { return Module() && Module()->IsFrontPanelEnabled(); }

bool CInstHandle::CanSwitchPanel() const {
  CInstCustom* m = Module();
  if (!m) return false;
  // While the properties panel is not shown, the answer is true only if there is no current panel.
  // While it is shown, the answer is true only if no front panel is remembered.
  if (!m->IsShowingPropertiesPanel()) return m->GetCurrentPanel() == nullptr;
  return m->GetRememberedFrontPanel() == nullptr;
}

bool CInstHandle::IsPanelLocked() const {
  CInstCustom* m = Module();
  // A handle without a module or a module without a current panel counts as locked; only a panel
  // in edit mode is unlocked.
  return !(m && m->GetCurrentPanel() && m->IsPanelEditMode());
}

void CInstHandle::TogglePanelEditMode() const {
  if (Module()) Module()->SetPanelEditMode(!Module()->IsPanelEditMode());
}

// The flag is the module's pinned state for its properties; SetModuleFlag writes the same state.
bool CInstHandle::GetModuleFlag() const { return Module() && Module()->IsPropertiesPinned(); }

void CInstHandle::SetModuleFlag(bool on) const {
  if (Module()) Module()->SetPropertiesPinned(on);
}

// Sets a state that stays on until ClearDragMark is called, so the two calls belong in pairs.
void CInstHandle::MarkDragged() const {
  if (Module()) Module()->SetDragging(true);
}

void CInstHandle::ClearDragMark() const {
  if (Module()) Module()->SetDragging(false);
}

void CInstHandle::RefreshPropertyModules() const {
  CInstCustom* m = Module();
  if (!m) return;
  // The property modules are created before the receivers are updated, so that new ones are there
  // to be found, and the module's own refresh runs last.
  GetModulePropertyHooks().CreatePropertyModules(m);
  UpdatePropertiesReceivers();
  m->RefreshPropertyModules();
}

void CInstHandle::UpdatePropertiesReceivers() const {
  if (!Module()) return;
  // The list holds plain component pointers. The cast relies on PropertiesOutputs collecting
  // nothing but wireless outputs.
  for (CInst* out : PropertiesOutputs(Module())) static_cast<CInstWirelessOut*>(out)->UpdateReceivers();
}

void CInstHandle::DetachPropertiesOutputs() const {
  if (!Module()) return;
  // Uses the same set of outputs as UpdatePropertiesReceivers, so that call is the way to join
  // them to receivers again.
  for (CInst* out : PropertiesOutputs(Module())) static_cast<CInstWirelessOut*>(out)->DetachAllReceivers();
}

void CInstHandle::UpdateWirelessOutsRecursive() const {
  // As above, the :: selects the free function; without it this method would hide it.
  if (Module()) ::UpdateWirelessOutsRecursive(Module());
}

void CInstHandle::MakeCurrentModule() const {
  // A module that is not part of a synth has nowhere to become current, so nothing happens.
  if (Module() && Module()->GetSynth()) Module()->GetSynth()->SetCurrentModule(Module());
}

void CInstHandle::TogglePropertyMode() const {
  if (inst) inst->TogglePropertyMode();
}

void CInstHandle::RefreshEdit() const {
  if (inst) inst->RefreshEdit();
}

// --- Wireless partners -------------------------------------------------------------------------

CInstHandle CInstHandle::NextWirelessPartner(const CInstHandle& reference) const {
  // Steps through a ring that starts and ends at this component. With partners A and B, a
  // reference to this component gives A, A gives B, and B gives this component again.
  InstList partners;
  if (!PartnerList(*this, partners)) return {};
  // A wireless component without partners is its own next stop, while a handle of another type
  // gets an empty handle.
  if (partners.empty()) return *this;
  if (reference.inst == inst) return CInstHandle(partners.front());
  const int at = PositionOf(partners, reference.inst);
  // The reference is neither this component nor one of its current partners, so there is no place
  // to continue from.
  if (at < 0) return {};
  return at + 1 < static_cast<int>(partners.size()) ? CInstHandle(partners[at + 1]) : *this;
}

CInstHandle CInstHandle::PreviousWirelessPartner(const CInstHandle& reference) const {
  InstList partners;
  if (!PartnerList(*this, partners)) return {};
  if (partners.empty()) return *this;
  // Walks the same ring backwards: from this component to the last partner, and from the first
  // partner back to this component.
  if (reference.inst == inst) return CInstHandle(partners.back());
  const int at = PositionOf(partners, reference.inst);
  if (at < 0) return {};
  return at > 0 ? CInstHandle(partners[at - 1]) : *this;
}

// The component itself has position 0 and its partners count from 1, so with 3 partners the last
// one is 3 and count is 3. The result is -1 for a reference that is not a partner, though count
// and isInput are still filled in then.
int CInstHandle::GetWirelessPartnerPosition(const CInstHandle& reference, int& count, bool& isInput) const {
  InstList partners;
  // Both results are set before the first return, so the caller gets defined values even for a
  // component that is not wireless.
  count = 0;
  isInput = false;
  if (!PartnerList(*this, partners)) return -1;
  count = static_cast<int>(partners.size());
  isInput = GetTypeId() == TypeIds::kWirelessIn;
  if (reference.inst == inst) return 0;
  const int at = PositionOf(partners, reference.inst);
  return at < 0 ? -1 : at + 1;
}

void CInstHandle::RetriggerWirelessInput() const {
  // The type test comes first because the following access needs a component with an output list.
  if (GetTypeId() != TypeIds::kWirelessIn || inst->GetOutputCount() == 0) return;
  CConnectorOut* out = inst->GetOutputs()[0];
  // A trigger on an output without links would reach nobody, so it is skipped. The fresh trigger
  // id marks this as a new pass.
  if (out && out->HasLinks()) out->Trigger(inst->NewTriggerId());
}

void CInstHandle::RetriggerWirelessOutput() const {
  if (GetTypeId() != TypeIds::kModuleWirelessOut || inst->GetInputCount() == 0) return;
  CConnectorIn* in = inst->GetInputs()[0];
  // Here the component itself is triggered for input 0, as if a signal had arrived there, and only
  // if something is linked to that input.
  if (in && in->HasLinks()) inst->L2R_TriggerId(inst->NewTriggerId(), 0);
}

void CInstHandle::RelinkWireless(const CString& label) const {
  CInstCustom* parent = inst ? inst->GetParent() : nullptr;
  // Type 0 is passed for a component without pins. The label comes from the caller, whereas
  // RelinkWirelessAs passes the label now displayed and takes the type from the caller.
  if (parent) parent->RelinkWireless(inst, GetPinCount() > 0 ? GetPinDataType(0) : 0, label);
}

void CInstHandle::RelinkWirelessAs(int previousType) const {
  CInstCustom* parent = inst ? inst->GetParent() : nullptr;
  if (parent) parent->RelinkWireless(inst, previousType, GetDisplayLabel());
}

void CInstHandle::RelinkWirelessIfRetyped() const {
  if (!inst || !inst->IsInSchematic()) return;
  CConnectorBase* pin = GetConnector(0);
  int previous = pin ? pin->GetPreviousDataType() : 0;
  // The earlier type is passed on only if it differs from the present one; an unchanged type or a
  // missing pin is reported as 0.
  if (pin && previous == pin->GetDataType()) previous = 0;
  RelinkWirelessAs(previous);
}

// --- Structure edits ---------------------------------------------------------------------------

void CInstHandle::SyncParentConnectors() const {
  CInstCustom* parent = inst ? inst->GetParent() : nullptr;
  if (!parent) return;
  // Sorting comes first, so the input and output types are then matched against the final order of
  // the boundary components.
  parent->SortBoundaryPrimitives();
  parent->SyncInputTypes();
  parent->SyncOutputTypes();
}

// The component may be gone when this returns, but this handle and its copies still hold the old
// pointer, so none of them may be used afterwards.
void CInstHandle::Delete() const {
  if (!inst) return;
  if (GetTypeId() == TypeIds::kRubyComponent) {
    // If the cast fails, despite the type id, control falls through to the plain delete below.
    if (auto* ruby = dynamic_cast<CInstRubyEdit*>(inst)) {
      ruby->Shutdown();  // deletes the component once the interpreter lets go of it
      return;
    }
  }
  delete inst;
}

void CInstHandle::RefreshLinksQuietly() const {
  if (inst) inst->RefreshLinksGuarded();
}

// --- Wireless receivers of a selection ---------------------------------------------------------

void CInstHandle::CollectWirelessReceivers(const CInstHandle& module, const HandleList& selection,
                                           std::vector<CInst*>& out) {
  // Finds the wireless inputs that match outputs of the selection in two passes: first among the
  // module's own children, then among those of its parent. Results are added to out without
  // clearing it, and an input that matches two outputs is added twice.
  CInstCustom* m = module.Module();
  if (!m) return;
  InstList inputs;
  m->CollectChildrenOfType(inputs, TypeIds::kWirelessIn);
  // With no wireless inputs in the module there is nothing to match, so the outputs are not
  // gathered at all.
  if (!inputs.empty()) {
    InstList outputs;
    for (const CInstHandle& h : selection) {
      // A selected module contributes the upward outputs it contains, since these send to the
      // level where the module stands; an ordinary wireless output contributes itself.
      if (h.HasUpWirelessOut()) h.Module()->CollectUpWirelessOuts(outputs);
      else if (h.GetTypeId() == TypeIds::kModuleWirelessOut) outputs.push_back(h.inst);
    }
    for (CInst* w : outputs)
      for (CInst* i : inputs)
        if (static_cast<CInstWirelessIn*>(i)->Matches(static_cast<CInstWirelessOut*>(w))) out.push_back(i);
  }
  InstList outer;
  // An upward output placed in the module reaches one level higher, so it is compared with the
  // parent's wireless inputs. A module without a parent leaves the list empty and the loop below
  // finds nothing.
  if (CInstCustom* parent = m->GetParent()) parent->CollectChildrenOfType(outer, TypeIds::kWirelessIn);
  for (const CInstHandle& h : selection) {
    if (h.GetTypeId() != TypeIds::kUpWirelessOut) continue;
    for (CInst* i : outer)
      if (static_cast<CInstWirelessIn*>(i)->Matches(static_cast<CInstWirelessOut*>(h.inst))) out.push_back(i);
  }
}
