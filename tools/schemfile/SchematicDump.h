#pragma once
// Text form of a loaded component tree: one line per component (type id, class, label, position,
// connectors), the links of each module, sub-modules indented under their module.
#include <string>

class CInst;
struct CPluginHeader;

// With geometry, each component line ends with its rectangle and its pin rectangles in pin order
// (grid units).
std::string DumpSchematic(CInst* top, bool geometry = false);
// The line of one component: type id, class, label, position, connectors.
std::string DumpComponentLine(CInst* inst);
// The fixed fields of a plug-in header, one "  name: value" line each, under a title line.
std::string DumpPluginHeader(const CPluginHeader& header);
