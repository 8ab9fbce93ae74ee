#pragma once
// Display texts looked up by string id. The library carries no texts: a lookup gives the empty
// text unless an optional string file was loaded (one "id<TAB>text" line per entry).
#include <string>

std::string LoadResString(unsigned id);
// Loads the optional string file; returns false when it cannot be read. An empty path unloads.
bool LoadStringTableFile(const std::string& path);
