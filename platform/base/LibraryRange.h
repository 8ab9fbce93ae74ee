#pragma once
// The address range that a loaded shared library occupies, for guarding calls into it.
#include <cstdint>

// The lowest and highest addresses of the loadable segments of the library that holds address;
// false when no loaded library holds it.
bool GetLibraryRange(const void* address, uintptr_t* base, uintptr_t* size);
