#pragma once
// Vendor libraries (device drivers installed apart from the system) are loaded by absolute path
// only: from each absolute folder of TW_VENDOR_LIB_PATH (colon-separated; relative entries are
// skipped), then /usr/local/lib, /usr/lib/x86_64-linux-gnu and /usr/lib. A bare name is never handed
// to the dynamic loader, so neither its search path nor the current folder is consulted.
#include <initializer_list>
#include <string>
#include <vector>

// The folders searched, in order.
std::vector<std::string> VendorLibraryFolders();
// Loads the first file of that name found in the folders; null when the name is not a plain file
// name (empty, or with a '/') or no folder holds a loadable one. The library stays loaded.
void* LoadVendorLibrary(const char* soname);
// Loads the libraries in order and stops at the first that fails; true when all loaded.
bool LoadVendorLibraries(std::initializer_list<const char*> sonames);
