/*
 * Finds the library around an address by walking the loader's list of loaded objects with a
 * callback that fills a shared search record.
 */
#include "platform/base/LibraryRange.h"

#include <dlfcn.h>
#include <link.h>

namespace {

struct RangeSearch {
  uintptr_t address;
  uintptr_t low;
  uintptr_t high;
  bool found;
};

// Segments 0x1000-0x1800 and 0x3000-0x3400 give the range 0x1000-0x3400, yet an address of 0x2000,
// in the gap, does not match.
int VisitLibrary(struct dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<RangeSearch*>(data);
  uintptr_t low = UINTPTR_MAX, high = 0;
  bool holds = false;
  for (int k = 0; k < info->dlpi_phnum; ++k) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[k];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    const uintptr_t end = start + ph.p_memsz;
    if (start < low) low = start;
    if (end > high) high = end;
    if (search->address >= start && search->address < end) holds = true;
  }
  if (!holds) return 0;
  search->low = low;
  search->high = high;
  search->found = true;
  // A nonzero result ends the walk.
  return 1;
}

}  // namespace

bool GetLibraryRange(const void* address, uintptr_t* base, uintptr_t* size) {
  RangeSearch search{reinterpret_cast<uintptr_t>(address), 0, 0, false};
  if (!address) return false;
  dl_iterate_phdr(&VisitLibrary, &search);
  // On failure the caller's base and size stay untouched.
  if (!search.found) return false;
  *base = search.low;
  *size = search.high - search.low;
  return true;
}
