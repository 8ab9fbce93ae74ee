#pragma once
// Runs `twschem edit IN OUT SCRIPT` with the script written to DIR/script.txt; output collects
// standard output and error. Answers the tool's exit status.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace twtest {

inline int RunTwschemEdit(const std::string& dir, const std::string& in, const std::string& out,
                          const std::string& script, std::string* output = nullptr) {
  const std::string path = dir + "/script.txt";
  WriteFileBytes(path, std::vector<uint8_t>(script.begin(), script.end()));
  return RunCommand({TW_TWSCHEM, "edit", in, out, path}, output, true);
}

}  // namespace twtest
