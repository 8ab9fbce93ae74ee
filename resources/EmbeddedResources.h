#pragma once
// Resources compiled into the library, found by type and numeric id (the built-in "MODULE"
// resources among them). Resources are read-only and live as long as the process.
#include <cstddef>
#include <cstdint>

struct EmbeddedResource {
  const uint8_t* data;
  size_t size;
};

// The resource of that type (compared ignoring letter case) and id; false when the library has
// none.
bool FindEmbeddedResource(const char* type, unsigned id, EmbeddedResource* resource);
