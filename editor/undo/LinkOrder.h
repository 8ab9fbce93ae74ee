#pragma once
// The order of a module's link list. Links that leave the schematic and come back are appended
// to the list; putting the recorded order back makes the module save as it did before.
#include <vector>

#include "editor/handle/InstHandle.h"

class CSchematicContents;
class CSchematicView;

struct SLinkOrder {
  CSchematicContents* contents;
  std::vector<CLink*> links;
};

// The link lists of the modules the components are in, each once.
std::vector<SLinkOrder> TakeLinkOrder(const HandleList& handles);
// Links recorded come first in their recorded order, links added since after them; under the
// audio lock of the view's engine.
void RestoreLinkOrder(CSchematicView* view, const std::vector<SLinkOrder>& orders);
