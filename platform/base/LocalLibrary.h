#pragma once
// Opening a library for a table of its functions, the same way for every table: the library by its
// file name through the loader's search, RTLD_NOW | RTLD_LOCAL (its symbols never join the process's
// global scope), then every function looked up by name. A failure is a text that says which step
// failed, with the loader's reason: "cannot be opened: REASON", "lacks the function F: REASON".
#include <string>
#include <vector>

// The library's handle, or null with *failure set.
void* OpenLocalLibrary(const char* soname, std::string* failure);

// found[k] = the address of names[k], in order; at the first name missing, *failure is set and the
// lookups stop (false).
bool FindLibraryFunctions(void* handle, const std::vector<const char*>& names, std::vector<void*>& found,
                          std::string* failure);
