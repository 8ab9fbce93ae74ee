#include "resources/EmbeddedResources.h"

#include <strings.h>

namespace {

// One entry of a resource table assembled with the resource data.
struct ResourceTableEntry {
  uint32_t id;
  uint32_t reserved;
  const uint8_t* data;
  uint64_t size;
};

}  // namespace

extern "C" {
extern const ResourceTableEntry tw_module_table[];
extern const ResourceTableEntry tw_module_table_end[];
extern const ResourceTableEntry tw_stream_module_table[];
extern const ResourceTableEntry tw_stream_module_table_end[];
extern const ResourceTableEntry tw_dialog_module_table[];
extern const ResourceTableEntry tw_dialog_module_table_end[];
}

bool FindEmbeddedResource(const char* type, unsigned id, EmbeddedResource* resource) {
  if (!type || strcasecmp(type, "MODULE") != 0) return false;
  for (const ResourceTableEntry* entry = tw_module_table; entry != tw_module_table_end; ++entry) {
    if (entry->id != id) continue;
    if (resource) *resource = EmbeddedResource{entry->data, static_cast<size_t>(entry->size)};
    return true;
  }
  // The stream components' built-in modules.
  for (const ResourceTableEntry* entry = tw_stream_module_table; entry != tw_stream_module_table_end; ++entry) {
    if (entry->id != id) continue;
    if (resource) *resource = EmbeddedResource{entry->data, static_cast<size_t>(entry->size)};
    return true;
  }
  // The dialog components' built-in modules.
  for (const ResourceTableEntry* entry = tw_dialog_module_table; entry != tw_dialog_module_table_end; ++entry) {
    if (entry->id != id) continue;
    if (resource) *resource = EmbeddedResource{entry->data, static_cast<size_t>(entry->size)};
    return true;
  }
  return false;
}
