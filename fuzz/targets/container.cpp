// The schematic container: a zip archive whose first entry holds the schematic bytes, loaded
// from a memory stream as the plug-in loads its schematic item. A damaged container is refused
// by LoadFailed() with an empty archive behind it; the archive then reads to its end.
#include <cstdint>

#include "fuzz/FuzzTarget.h"
#include "platform/mfc/CFile.h"
#include "plugin/payload/SchematicArchive.h"

TW_FUZZ_TARGET(container) {
  CMemFile stream(data, size);
  CSchematicArchive container(&stream, true, false);
  if (container.LoadFailed() && container.GetLoadedLength() != 0) __builtin_trap();
  CArchive& ar = container.GetArchive();
  uint8_t buffer[4096];
  uint64_t total = 0;
  while (unsigned n = ar.Read(buffer, sizeof buffer)) total += n;
  if (total != container.GetLoadedLength()) __builtin_trap();
}
