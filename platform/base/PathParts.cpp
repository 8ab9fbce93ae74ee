/*
 * A path with n separators yields n + 1 parts, so an empty path yields one empty part.
 */
#include "platform/base/PathParts.h"

std::vector<std::string> SplitPathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}
