/*
 * Turns line breaks into commas and leaves the cutting and trimming of pieces to
 * SplitTrimmedPieces.
 */
#include "values/support/RoutingText.h"

#include <string>

#include "values/support/StringListSupport.h"

namespace routing_text {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace routing_text

namespace rtx = routing_text;

void SplitRoutingText(const CString& text, std::vector<CString>& pieces) {
  std::string s = text.str();
  while (!s.empty() && std::string(" \t\n\v\f\r").find(s.back()) != std::string::npos) s.pop_back();
  // This must come first: "a,\r\nb" becomes "a,b", while replacing the bare CR LF first would give
  // "a,,b" and an extra empty piece.
  rtx::ReplaceAll(s, ",\r\n", ",");
  rtx::ReplaceAll(s, "\r\n", ",");
  SplitTrimmedPieces(CString(s), ",", pieces);
}
