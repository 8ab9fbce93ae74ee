/*
 * Records the link lists of the modules that hold given components and later puts those lists back
 * in order. A record keeps plain pointers, so the contents object it names must still exist on
 * restoring, while recorded links are just compared by address with the present ones.
 */
#include "editor/undo/LinkOrder.h"

#include <algorithm>

#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"

std::vector<SLinkOrder> TakeLinkOrder(const HandleList& handles) {
  std::vector<SLinkOrder> orders;
  for (const CInstHandle& h : handles) {
    auto* parent = h.inst ? h.inst->GetParent() : nullptr;
    if (!parent) continue;
    CSchematicContents* contents = parent->GetContents();
    if (std::any_of(orders.begin(), orders.end(), [&](const SLinkOrder& o) { return o.contents == contents; })) continue;
    orders.push_back({contents, contents->GetLinks()});
  }
  return orders;
}

void RestoreLinkOrder(CSchematicView* view, const std::vector<SLinkOrder>& orders) {
  CSynth* engine = view ? view->GetEngine() : nullptr;
  if (engine) engine->LockAudio();
  for (const SLinkOrder& order : orders) {
    const std::vector<CLink*> now = order.contents->GetLinks();
    std::vector<CLink*> wanted;
    for (CLink* link : order.links)
      if (std::find(now.begin(), now.end(), link) != now.end()) wanted.push_back(link);
    for (CLink* link : now)
      if (std::find(order.links.begin(), order.links.end(), link) == order.links.end()) wanted.push_back(link);
    // All links leave before the first returns, so the order of adding alone sets the list:
    // recorded A B C and present C A D give A C D.
    for (CLink* link : wanted) order.contents->RemoveLink(link);
    for (CLink* link : wanted) order.contents->AddLink(link);
  }
  if (engine) engine->UnlockAudio();
}

