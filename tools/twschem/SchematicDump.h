#pragma once
// Text form of a loaded component tree: one line per component (type id, class, label, position,
// connectors), the links of each module, sub-modules indented under their module.
#include <string>

class CInst;

std::string DumpSchematic(CInst* top);
