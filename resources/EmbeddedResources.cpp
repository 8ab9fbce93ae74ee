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
extern const ResourceTableEntry tw_property_module_table[];
extern const ResourceTableEntry tw_property_module_table_end[];
}

namespace {

// The tables assembled with the resource data: retired-type modules, the stream components'
// modules, the dialog components' modules and the property components' editor modules.
struct ResourceTable {
  const ResourceTableEntry* begin;
  const ResourceTableEntry* end;
};
const ResourceTable kModuleTables[] = {
    {tw_module_table, tw_module_table_end},
    {tw_stream_module_table, tw_stream_module_table_end},
    {tw_dialog_module_table, tw_dialog_module_table_end},
    {tw_property_module_table, tw_property_module_table_end},
};

}  // namespace

bool FindEmbeddedResource(const char* type, unsigned id, EmbeddedResource* resource) {
  if (!type || strcasecmp(type, "MODULE") != 0) return false;
  for (const ResourceTable& table : kModuleTables) {
    for (const ResourceTableEntry* entry = table.begin; entry != table.end; ++entry) {
      if (entry->id != id) continue;
      if (resource) *resource = EmbeddedResource{entry->data, static_cast<size_t>(entry->size)};
      return true;
    }
  }
  return false;
}
