#pragma once
// Writing a file whole so that it holds either what it held or all of the new bytes: they go to
// a temporary file in the same folder, which is synced and then renamed over the target.
#include <cstdint>
#include <string>
#include <vector>

// False (the target untouched, no temporary left) when any step fails. A file that is replaced
// keeps its permissions; a new one gets those the process gives new files.
bool ReplaceFileContents(const std::string& path, const std::vector<uint8_t>& bytes);
