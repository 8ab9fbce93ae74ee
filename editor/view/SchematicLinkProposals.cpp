// Links the schematic view proposes: between the connectors under two points, between a dragged
// component and a close neighbour whose connector stands at the same height, and along the
// columns of the selection ("Link Selected").
#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "editor/view/SchematicView.h"
#include "engine/core/EngineSettings.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"

using Gdiplus::PointF;

// Runs from output to input: the link would leave the connector under the first point and enter
// the one under the second. A miss at either point gives false. A pair that is already linked is
// refused unless ignoreExisting is set.
bool CSchematicView::CanLinkAtPoints(const PointF& from, const PointF& to, bool ignoreExisting) const {
  CInstHandle src, dst;
  int srcPin = -1, dstPin = -1;
  if (!HitTestConnector(from, src, srcPin) || !HitTestConnector(to, dst, dstPin)) return false;
  if (!ignoreExisting && dst.FindInputLinkPosition(dstPin, src.inst, srcPin) != -1) return false;
  return CanLinkConnectors(src, srcPin, dst, dstPin);
}

// Gives at most one candidate, with h as the target: the first match in the order of the
// neighbours, then of h's inputs, then of the neighbour's outputs. Pins are numbered inputs first,
// so a neighbour's outputs start at its input count; with 2 inputs and 1 output, the output is pin
// 2.
std::vector<SLinkCandidate> CSchematicView::FindLinkFromLeft(const CInstHandle& h) const {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown || h.IsEmpty() || h.inst->GetInputCount() == 0) return {};
  InstList near;
  shown->GetContents()->CollectChildrenLeftOf(h.inst, near, EngineSettings().GetAutoLinkProximity());
  const float g = GetGridSize();
  for (CInst* left : near) {
    const CInstHandle p(left);
    for (int i = 0; i < h.inst->GetInputCount(); ++i)
      for (int j = left->GetInputCount(); j < p.GetPinCount(); ++j) {
        // The heights are compared exactly, with no tolerance, so both rectangles have to be taken
        // at the same grid size.
        if (p.GetPinRect(j, g).Y != h.GetPinRect(i, g).Y) continue;
        // A pair already linked or not linkable is passed over without ending the search, so a
        // later pair can still be proposed.
        if (h.FindInputLinkPosition(i, left, j) != -1 || !CanLinkConnectors(p, j, h, i)) continue;
        SLinkCandidate c;
        c.Set(p, j, h, i);
        return {c};
      }
  }
  return {};
}

// The mirror of FindLinkFromLeft: h is the source here, so its output pins are walked against the
// inputs of each neighbour on the right.
std::vector<SLinkCandidate> CSchematicView::FindLinkToRight(const CInstHandle& h) const {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown || h.IsEmpty() || h.inst->GetOutputCount() == 0) return {};
  InstList near;
  shown->GetContents()->CollectChildrenRightOf(h.inst, near, EngineSettings().GetAutoLinkProximity());
  const float g = GetGridSize();
  for (CInst* right : near) {
    const CInstHandle p(right);
    if (right->GetInputCount() == 0) continue;
    for (int i = h.inst->GetInputCount(); i < h.GetPinCount(); ++i)
      for (int j = 0; j < right->GetInputCount(); ++j) {
        if (h.GetPinRect(i, g).Y != p.GetPinRect(j, g).Y) continue;
        if (p.FindInputLinkPosition(j, h.inst, i) != -1 || !CanLinkConnectors(h, i, p, j)) continue;
        SLinkCandidate c;
        c.Set(h, i, p, j);
        return {c};
      }
  }
  return {};
}

// Each handle adds at most one link on its left and one on its right. All the left ones come first
// in the result.
std::vector<SLinkCandidate> CSchematicView::ProposeAutoLinks(std::vector<CInstHandle> handles) const {
  std::vector<SLinkCandidate> result;
  for (const CInstHandle& h : handles)
    for (const SLinkCandidate& c : FindLinkFromLeft(h)) result.push_back(c);
  for (const CInstHandle& h : handles)
    for (const SLinkCandidate& c : FindLinkToRight(h)) result.push_back(c);
  return result;
}

// Pairs the lowest free output of src with the lowest free input of dst, and leaves out untouched
// when it returns false. Links proposed earlier count as taken, since they do not exist yet. For
// example, with 1 input and 2 outputs on src, the first proposal uses pin 1 and the next pin 2. A
// sole output or sole input is exempt from that check, so one output can be proposed to several
// targets.
bool CSchematicView::FindFirstLinkablePair(const CInstHandle& src, const CInstHandle& dst,
                                           const std::vector<SLinkCandidate>& proposedSoFar, SLinkCandidate& out) {
  if (src.IsEmpty() || dst.IsEmpty()) return false;
  const int outputs = src.inst->GetOutputCount(), inputs = dst.inst->GetInputCount();
  if (outputs == 0 || inputs == 0) return false;
  auto proposedFrom = [&](int pin) {
    return std::any_of(proposedSoFar.begin(), proposedSoFar.end(),
                       [&](const SLinkCandidate& c) { return c.source == src && c.sourceIndex == pin; });
  };
  auto proposedInto = [&](int input) {
    return std::any_of(proposedSoFar.begin(), proposedSoFar.end(),
                       [&](const SLinkCandidate& c) { return c.target == dst && c.targetIndex == input; });
  };
  for (int c = src.inst->GetInputCount(); c < src.GetPinCount(); ++c) {
    if (src.GetPinDataType(c) == CT_Invisible || (outputs > 1 && proposedFrom(c)) || src.IsConnectorLinked(c)) continue;
    for (int k = 0; k < inputs; ++k) {
      if (dst.GetPinDataType(k) == CT_Invisible || (inputs > 1 && proposedInto(k)) || dst.IsConnectorLinked(k)) continue;
      out.Set(src, c, dst, k);
      return true;
    }
  }
  return false;
}

std::vector<SLinkCandidate> CSchematicView::ProposeChainLinks() const {
  // A copy is sorted, so the selection keeps its own order. The walk below relies on the
  // components of a column standing together after the sort.
  HandleList sorted = m_selection;
  std::stable_sort(sorted.begin(), sorted.end());
  std::vector<SLinkCandidate> result;
  auto tryLink = [&result](const CInstHandle& p, const CInstHandle& q) {
    SLinkCandidate c;
    if (FindFirstLinkablePair(p, q, result, c)) result.push_back(c);
  };
  for (size_t i = 0; i < sorted.size(); ++i) {
    const CInstHandle& p = sorted[i];
    const SIntRect pr = p.GetRect();
    bool columnSet = false;
    int column = 0;
    for (size_t j = i + 1; j < sorted.size(); ++j) {
      const CInstHandle& q = sorted[j];
      const SIntRect qr = q.GetRect();
      if (!columnSet) {
        // The first component that starts strictly beyond p's right edge fixes the column. With p
        // at x 10 and width 20, one at x 30 is skipped and one at 31 sets the column to 31.
        if (pr.x + pr.width < qr.x) {
          tryLink(p, q);
          column = qr.x;
          columnSet = true;
        }
        continue;
      }
      // Only components with exactly the column's x belong to it, so the first other x ends the
      // work for p.
      if (qr.x != column) break;
      // A component whose sort successor already reaches the next column leaves that column to it.
      if (i + 1 < sorted.size()) {
        const SIntRect nr = sorted[i + 1].GetRect();
        // Reached from the column's second component on, so p always tries the first. With p and
        // its successor both at x 0 and 20 wide and the column at 50, 0 < 20 and 20 < 50 hold: p
        // stops, and the successor tries the whole column.
        if (nr.x < pr.x + pr.width && nr.x + nr.width < qr.x) break;
      }
      tryLink(p, q);
    }
  }
  return result;
}
