#pragma once
// User libraries named in schematics. A stored name is turned into an absolute path before
// anything is loaded: an absolute path stands for itself; a relative name is taken from the
// schematic's folder and must not climb out of it; a bare file name (no separator, no "..") is
// also looked for in the plug-in's folder when running as a plug-in or exported program. Nothing
// is looked up through a search path or the current folder.
#include <string>

#include "platform/mfc/CString.h"

// The absolute path of an existing regular file, or empty when the name resolves to none.
std::string ResolveUserLibraryPath(const CString& name, const CString& schematicFolder);
// True when the name resolves to an existing file.
bool ExternalDllExists(const CString& name, const CString& schematicFolder = CString());
// True when the library's dynamic symbol table defines the function; the library is read, never
// loaded or run.
bool ExternalDllHasFunction(const CString& name, const char* function, const CString& schematicFolder = CString());
// Reads an ELF shared object's dynamic symbol table; false for anything else (PE images included).
bool ElfDefinesDynamicSymbol(const std::string& path, const char* symbol);
// Loads the library at an absolute path (never through a search path); null on failure. With
// refusal given, the reason goes there instead of to the debug output.
void* LoadUserLibrary(const std::string& absolutePath, std::string* refusal = nullptr);
