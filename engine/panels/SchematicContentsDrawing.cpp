// Drawing of a module's contents: which children are drawn whole or by their connectors only,
// which links are drawn, and in which order.
#include <algorithm>

#include "engine/component/Inst.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"

namespace {

// Null is never in a list, so a link end without an owner matches neither filter.
bool InList(const InstList& list, const CInst* inst) {
  return inst && std::find(list.begin(), list.end(), inst) != list.end();
}

const CInst* SourceOwner(const CLink* link) { return link->GetSource() ? link->GetSource()->GetOwner() : nullptr; }
const CInst* TargetOwner(const CLink* link) { return link->GetTarget() ? link->GetTarget()->GetOwner() : nullptr; }

}  // namespace

void CSchematicContents::Draw(Gdiplus::Graphics* g, float scale, const InstList& only, const InstList& except,
                              bool linkFilter, const Gdiplus::RectF* clip, bool panelsAsConnectors, bool linksOnTop,
                              bool noLinks) {
  if (!IsEditorRunMode()) {
    // Outside the editor only child modules show (their panels).
    for (CInst* child : only.empty() ? m_children : only)
      if (child && child->IsModule()) child->PaintBody(g, scale, clip);
    // The except list and the link and panel options have no effect here, and no links are drawn.
    return;
  }
  auto drawChildren = [&] {
    auto drawOne = [&](CInst* child) {
      if (!child) return;
      // A module whose panel has a frame shows only its connectors when the caller asks for that.
      if (panelsAsConnectors && child->IsModule() && static_cast<CInstCustom*>(child)->PanelHasFrame())
        child->PaintConnectors(g, scale, clip);
      else
        child->PaintBody(g, scale, clip);
    };
    // A non-empty only list decides alone, in its own order; except is then not looked at.
    if (!only.empty()) {
      for (CInst* child : only) drawOne(child);
    } else {
      for (CInst* child : m_children)
        if (!InList(except, child)) drawOne(child);
    }
  };
  auto drawLinks = [&] {
    if (noLinks) return;
    for (CLink* link : m_links) {
      if (linkFilter && !only.empty()) {
        // One listed end is enough to keep a link here, and enough to drop it in the except case.
        // A link from A to B is drawn with only {A} and skipped with except {A}, so two such
        // passes draw it once.
        if (!InList(only, SourceOwner(link)) && !InList(only, TargetOwner(link))) continue;
      } else if (linkFilter && !except.empty()) {
        if (InList(except, SourceOwner(link)) || InList(except, TargetOwner(link))) continue;
      }
      link->Draw(g, scale, clip, false, 0, 0, 0);
    }
  };
  // Whatever is drawn later covers what came before.
  if (linksOnTop) {
    drawChildren();
    drawLinks();
  } else {
    drawLinks();
    drawChildren();
  }
}
