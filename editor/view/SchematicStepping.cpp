// Stepping from one edit box to the next, through the synchronised copies of a module, and along
// the partners of a wireless component, each step showing the module that holds the next one.
#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"

// Moves the view along one of three sequences: edit boxes of the shown module, synchronised copies
// found by walking the module tree, or partners of a wireless component. The place in the last two
// is remembered in m_syncStep and m_follow until ClearFollowState resets them, so repeated calls
// continue from there. Steps to another copy or partner first call ShowModule, which clears the
// selection when it changes module, and only then select the target. The collecting walk for
// stepping doesn't descend into a module that matches.
void CSchematicView::CollectSyncCopies(const CInstHandle& from, const CInstHandle& module, HandleList& out,
                                       bool includeSelf) {
  if (!from.IsModule()) return;
  for (CInst* child : static_cast<CInstCustom*>(from.inst)->GetContents()->GetChildren()) {
    const CInstHandle p(child);
    if (!p.IsModule() || (!includeSelf && p == module)) continue;
    if (p.SharesSyncId(module))
      out.push_back(p);
    else
      CollectSyncCopies(p, module, out, includeSelf);
  }
}

namespace {

// Unlike CollectSyncCopies, this also searches inside matching modules, so nested copies are
// found. The cast is unchecked, so the caller must pass a module.
void CollectSharingIds(const CInstHandle& from, const CInstHandle& module, HandleList& out) {
  for (CInst* child : static_cast<CInstCustom*>(from.inst)->GetContents()->GetChildren()) {
    const CInstHandle p(child);
    if (!p.IsModule()) continue;
    if (p != module && p.SharesSyncId(module)) out.push_back(p);
    CollectSharingIds(p, module, out);
  }
}

}  // namespace

HandleList CSchematicView::CollectSyncEditTargets(const CInstHandle& module) const {
  HandleList targets;
  const CInstHandle root = GetRootModule();
  // Only a positive sync id is looked up; without one the list stays empty.
  if (root.IsModule() && module.GetSyncId() > 0) CollectSharingIds(root, module, targets);
  return targets;
}

void CSchematicView::StepEditBoxOrCopy(const CInstHandle& from, bool forward) {
  if (!m_pSynth) return;
  if (from.IsEmpty() && m_selection.size() == 1 && m_selection.front().IsModule() &&
      m_selection.front().HasSyncedCopies()) {
    const CInstHandle selected(m_selection.front().inst);
    HandleList copies;
    // The selected module is included, because its own index in the list is the starting point of
    // the step.
    CollectSyncCopies(GetRootModule(), selected, copies, true);
    const int k = selected.FindInList(copies);
    if (k < 0) return;
    const int n = static_cast<int>(copies.size());
    if (!m_syncStep.source) m_syncStep.source = selected.inst;
    // Adding n - 1 instead of subtracting 1 keeps the index from going negative: with n = 3 and k
    // = 0, a step back gives 2.
    const CInstHandle next = copies[forward ? (k + 1) % n : (k + n - 1) % n];
    // The first step sets the position to 1; later ones wrap within 0 to n - 1, so with n = 3
    // going forward from 2 gives 0.
    if (!m_syncStep.current)
      m_syncStep.position = 1;
    else if (forward)
      m_syncStep.position = m_syncStep.position + 1 >= n ? 0 : m_syncStep.position + 1;
    else
      m_syncStep.position = m_syncStep.position - 1 < 0 ? n - 1 : m_syncStep.position - 1;
    m_syncStep.current = next.inst;
    m_syncStep.count = n;
    m_syncStep.outOfSync = !CInstHandle(m_syncStep.source).CanSyncWith(next);
    ShowModule(next.GetParent());
    ClearSelection(true);
    SetSelected(next, true);
    if (m_pWnd) m_pWnd->RedrawAll();
    return;
  }
  CInstCustom* shown = m_pSynth->GetCurrentModule();
  if (!shown) return;
  CInstHandle start = from;
  if (start.IsEmpty())
    for (const CInstHandle& h : m_selection)
      if (h.IsEditBox()) {
        start = h;
        break;
      }
  CSchematicContents* contents = shown->GetContents();
  const CInstHandle next(forward ? contents->GetNextChild(start.inst, true) : contents->GetPreviousChild(start.inst, true));
  // Getting the starting box back means there is no other to step to, so only a redraw follows.
  if (!from.IsEmpty() && next == from) {
    if (m_pWnd) m_pWnd->RedrawAll();
    return;
  }
  if (next.IsEmpty()) return;
  if (!IsSelected(next)) {
    ClearSelection(true);
    SetSelected(next, true);
  }
  if (from.IsEmpty()) Refresh(nullptr);
  next.RefreshEdit();
}

void CSchematicView::StepWirelessPartner(const CInstHandle& h, bool forward) {
  if (!m_pSynth) return;
  // A wireless component passed in restarts the sequence at itself; anything else continues the
  // one in progress.
  if (h.IsWireless()) m_follow.source = m_follow.current = h.inst;
  if (!IsFollowingWireless()) return;
  const CInstHandle source(m_follow.source), current(m_follow.current);
  CInstHandle next = forward ? source.NextWirelessPartner(current) : source.PreviousWirelessPartner(current);
  // Running out of partners leads back to the source.
  if (next.IsEmpty()) next = source;
  m_follow.current = next.inst;
  ClearSelection(true);
  ShowPartner(next.inst);
}

// Shows the module that holds a partner and selects it; an output to the parent module is shown
// as its module, one level further up.
void CSchematicView::ShowPartner(CInst* partner) {
  const CInstHandle next(partner);
  // Where the module one level further up lies outside the top module, the output itself is shown
  // instead.
  if (next.IsUpWirelessOutput() && IsWithinTop(next.GetParent().GetParent())) {
    ShowModule(next.GetParent().GetParent());
    SetSelected(next.GetParent(), true);
  } else {
    ShowModule(next.GetParent());
    SetSelected(next, true);
  }
}

void CSchematicView::ClearFollowState() {
  m_follow = SWirelessFollowState();
  m_syncStep = SSyncStepState();
}

int CSchematicView::GetFollowPosition(int& count, bool& isInput) const {
  // Both outputs are set before the early return, so they hold defined values even when the result
  // is -1.
  count = 0;
  isInput = false;
  if (!IsFollowingWireless()) return -1;
  return CInstHandle(m_follow.source).GetWirelessPartnerPosition(CInstHandle(m_follow.current), count, isInput);
}
