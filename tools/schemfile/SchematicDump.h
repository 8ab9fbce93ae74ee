#pragma once
// Text form of a loaded component tree: one line per component (type id, class, label, position,
// connectors), the links of each module, sub-modules indented under their module.
#include <string>
#include <string_view>

class CInst;
struct CPluginHeader;

// With geometry, each component line ends with its rectangle, its pin rectangles in pin order and
// its label's hit area as the editor measures it at 8 pixels a grid unit, zeros without a label
// (grid units).
std::string DumpSchematic(CInst* top, bool geometry = false);
// The line of one component: type id, class, label, position, connectors.
std::string DumpComponentLine(CInst* inst);
// The fixed fields of a plug-in header, one "  name: value" line each, under a title line.
std::string DumpPluginHeader(const CPluginHeader& header);
// A text between double quotes, every byte of it shown on one line: a quote or backslash gets a
// backslash before it, CR, LF and tab are \r, \n and \t, and the other control bytes (NUL among
// them) \xNN; other bytes stand as they are (Windows-1252 text).
std::string QuotedText(std::string_view text);
