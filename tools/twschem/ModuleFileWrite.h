#pragma once
// twschem module: the module of a schematic file (the root module of a plug-in or stream, a bare
// module record, or a module file's module) written as a module file.
#include <string>
#include <vector>

class CSchematicFile;

struct SModuleFileOptions {
  bool hasName = false;
  std::string name;               // Windows-1252 text
  std::vector<std::string> tags;  // Windows-1252 texts; none given: the module's own
};

// Writes the module file at path through the library module's SaveAs, named as given (else the
// module file's name, else the module's label) and tagged as given (else its own tags). Throws
// CSchematicFileError naming the reason.
void WriteModuleFileOf(const CSchematicFile& file, const std::string& path, const SModuleFileOptions& options);
