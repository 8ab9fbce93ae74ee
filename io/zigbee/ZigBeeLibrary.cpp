/*
 * Holds the one process-wide pointer to the installed ZigBee library, swapped atomically, and lets
 * the ZigBee check pass only while it is set.
 */
#include "io/zigbee/ZigBeeLibrary.h"

#include <atomic>

#include "io/base/DllChecks.h"

namespace {

std::atomic<IZigBeeLibrary*> g_library{nullptr};

bool ZigBeeInstalled() { return g_library.load() != nullptr; }

}  // namespace

IZigBeeLibrary* SetZigBeeLibrary(IZigBeeLibrary* library) { return g_library.exchange(library); }

IZigBeeLibrary* ZigBeeLibrary() { return g_library.load(); }

void RegisterZigBeeFamily() { SetDllFamilyLoader(DllCheck::ZigBee, &ZigBeeInstalled); }
