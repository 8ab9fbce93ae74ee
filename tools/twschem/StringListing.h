#pragma once
// The strings command: the whole string table, or the string ids that the system references and
// the table has no text for.
#include <cstdio>
#include <string>

// Prints every entry, one "id<TAB>text" line each (line breaks and tabs in a text escaped as in
// the table's files).
void PrintStringTable(FILE* out);
// Builds every symbol, creates every component the factory knows and asks its name and help, and
// reads the ids that code declares it shows; prints each id with no entry in the table as
// "id<TAB>where" (every place that references it). Returns the number of such ids.
int PrintMissingStrings(FILE* out);

// A file as the build's objects name it (the source root as the relative path sourceFromBuild from
// the build folder, the build folder as ".") as a path relative to the source root.
std::string SourceTreePath(const std::string& file, const std::string& sourceFromBuild);
