#pragma once
// Path names as the stored schematics write them: split on both separators, so that names
// written on Windows still split.
#include <string>
#include <vector>

// The parts between separators ('/' or '\\'), empty ones included: "a//b/" gives a, "", b, "".
std::vector<std::string> SplitPathParts(const std::string& path);
