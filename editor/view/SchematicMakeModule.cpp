// Making a module from components of one module: copies of the components and their links go
// into a new module beside them, and every link that crossed the group's edge becomes a module
// input or output with the links to and from the new module.
#include <algorithm>

#include "editor/handle/TypeIds.h"
#include "editor/view/SchematicView.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Null when the link has no connector at that end.
CInst* FromOwner(CLink* l) { return l->GetSource() ? l->GetSource()->GetOwner() : nullptr; }
CInst* ToOwner(CLink* l) { return l->GetTarget() ? l->GetTarget()->GetOwner() : nullptr; }

// Negative when the component is outside the group; otherwise also the index of its copy.
int GroupPosition(const HandleList& group, CInst* inst) { return CInstHandle(inst).FindInList(group); }

}  // namespace

// Adds the parent's level, one for the new module and the deepest nesting within the group: level
// 2 with a deepest of 1 gives 4, which is refused only if it exceeds the limit.
bool CSchematicView::MakeModuleNestsTooDeep(const HandleList& group) {
  if (group.empty() || !group.front().inst) return false;
  CInstCustom* parent = group.front().inst->GetParent();
  if (!parent) return false;
  int deepest = 0;
  for (const CInstHandle& h : group) deepest = std::max(deepest, ModuleNestingOf(h.inst));
  // The new module's contents and what the group brings into it.
  return ModuleLevelOf(parent) + 1 + deepest > kMaxModuleNesting;
}

// Returns an empty handle if the group is empty, has no parent, would nest too deep, or the module
// cannot be created. The originals are not removed here; only copies go into the module.
CInstHandle CSchematicView::MakeModuleFromSelection(HandleList group) {
  if (group.empty()) return {};
  CInstCustom* parent = group.front().inst->GetParent();
  if (!parent || MakeModuleNestsTooDeep(group)) return {};
  const float g = CInstHandle(parent).GetGridSize();
  const RectF b = GetHandlesBounds(group, false, false, false);
  const CInstHandle module = AddPrimitiveAt(PointF(b.X + b.Width / 2.0f - 4.0f * g, b.Y), TypeIds::kPlainModule, &parent);
  CInstCustom* m = module.IsModule() ? static_cast<CInstCustom*>(module.inst) : nullptr;
  if (!m) return {};

  const HandleList copies = CInstHandle::CloneSelectionInto(group, module);
  // Shifts the copies by the offset that takes the originals' top left corner to (20g, 3g), which
  // leaves room on the left for the module inputs.
  MoveHandlesBy(copies, PointF(20.0f * g - b.X, 3.0f * g - b.Y));
  const RectF c = GetHandlesBounds(copies, false, false, false);
  // Inputs stand 16 grid units left of the copies but never left of one unit: at g 5 and c.X 100
  // that is 20. Outputs stand 10 units right of the copies, capped at 1000 units. Both are cut to
  // whole numbers.
  const float xIn = static_cast<float>(static_cast<int>(std::max(c.X - 16.0f * g, g)));
  const float xOut = static_cast<float>(static_cast<int>(std::min(c.X + c.Width + 10.0f * g, 1000.0f * g)));
  int inputs = m->GetInputCount(), outputs = m->GetOutputCount();
  // Rows are 4 grid units apart and start at 4: at g 5, rows 0 and 1 lie at 20 and 40.
  auto rowY = [g](int k) { return 4.0f * g * k + static_cast<float>(static_cast<int>(4.0f * g)); };
  // Valid only for a component of the group, as a negative position would index outside the
  // copies. The sourceInside and targetInside tests ensure this.
  auto copyOf = [&](CInst* original) { return copies[GroupPosition(group, original)]; };

  // Merging looks only at the entries that follow directly, so links sharing an outside pin have
  // to be neighbours in this list to share one module pin.
  const LinkList boundary = CInstHandle::CollectSelectionLinks(group, true);
  for (size_t n = 0; n < boundary.size(); ++n) {
    CLink* l = boundary[n];
    const bool sourceInside = GroupPosition(group, FromOwner(l)) >= 0;
    const bool targetInside = GroupPosition(group, ToOwner(l)) >= 0;
    if (sourceInside == targetInside) continue;
    if (targetInside) {
      // One module input for every outside output feeding the group.
      CInst* in = m->CreateChildAt(xIn, rowY(inputs), TypeIds::kModuleInput, g);
      if (!in) continue;
      m->SortBoundaryPrimitives();
      const CInstHandle boundaryIn(in);
      const int pin = in->GetInputCount();  // the primitive's first output
      boundaryIn.CreateLink(pin, copyOf(ToOwner(l)).inst, l->GetTargetIndex(), true, -1, l->GetTargetPosition());
      // The count is raised only after the links are made, so here it is still the index of the
      // new input. A failed creation skips the increment and keeps the numbering without gaps.
      CInstHandle(FromOwner(l)).CreateLink(l->GetSourcePinIndex(), m, inputs, true, -1, -1);
      while (n + 1 < boundary.size() && FromOwner(boundary[n + 1]) == FromOwner(l) &&
             boundary[n + 1]->GetSourcePinIndex() == l->GetSourcePinIndex()) {
        CLink* next = boundary[++n];
        boundaryIn.CreateLink(pin, copyOf(ToOwner(next)).inst, next->GetTargetIndex(), true, -1,
                              next->GetTargetPosition());
      }
      ++inputs;
    } else {
      // One module output for every outside input the group feeds.
      CInst* out = m->CreateChildAt(xOut, rowY(outputs), TypeIds::kModuleOutput, g);
      if (!out) continue;
      m->SortBoundaryPrimitives();
      copyOf(FromOwner(l)).CreateLink(l->GetSourcePinIndex(), out, 0, true, l->GetSourcePosition(), -1);
      // Module pins also run inputs first: with 2 inputs and 1 output made so far, the new output
      // is pin 3.
      module.CreateLink(inputs + outputs, ToOwner(l), l->GetTargetIndex(), true, -1, -1);
      while (n + 1 < boundary.size() && ToOwner(boundary[n + 1]) == ToOwner(l) &&
             boundary[n + 1]->GetTargetIndex() == l->GetTargetIndex()) {
        CLink* next = boundary[++n];
        copyOf(FromOwner(next)).CreateLink(next->GetSourcePinIndex(), out, 0, true, next->GetSourcePosition(), -1);
      }
      ++outputs;
    }
  }
  m->SetSize(Gdiplus::SizeF(m->GetBoxWidth() + 2.0f, 0.0f));
  return module;
}
