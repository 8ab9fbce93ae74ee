#include "ruby/host/RubyServer.h"

#include <dlfcn.h>

#include <cstring>

#include "engine/component/TimedEventBase.h"

namespace {

struct SInterfaceMark {
  char tag[8];
  uint32_t number;
};

// Read from data at run time, so that the number a built file carries is the one compared.
volatile const SInterfaceMark g_mark = {{'T', 'W', 'R', 'U', 'B', 'Y', 'W', 'I'}, 1};

const char* const kOtherBuild =
    "Another build's Ruby interpreter serves this process: the Ruby components of this plug-in do not run "
    "beside it";

}  // namespace

std::atomic<const SRubyServerRecord*>& ProcessRubySlot() {
  static std::atomic<const SRubyServerRecord*>* const slot = [] {
    auto* own = &TwRubyRendezvous::server;
    Dl_info info{};
    if (!dladdr(own, &info) || !info.dli_fname || !info.dli_fbase) return own;
    // This copy's handle (without loading anything) and the slot's name looked up through it.
    void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!self) return own;
    void* found = dlsym(self, "_ZN16TwRubyRendezvous6serverE");
    dlclose(self);
    return found ? static_cast<std::atomic<const SRubyServerRecord*>*>(found) : own;
  }();
  return *slot;
}

SRubyServerRecord ThisBuildsRubyRecord(IRubyServer* server) {
  SRubyServerRecord record{};
  for (size_t i = 0; i < sizeof record.tag; ++i) record.tag[i] = g_mark.tag[i];
  record.interface = g_mark.number;
  record.itemSize = sizeof(CTimedEventBase);
  record.server = server;
  return record;
}

const char* RubyInterfaceMismatch(const SRubyServerRecord& record) {
  const SRubyServerRecord mine = ThisBuildsRubyRecord(nullptr);
  const bool same = std::memcmp(record.tag, mine.tag, sizeof mine.tag) == 0 && record.interface == mine.interface &&
                    record.itemSize == mine.itemSize;
  return same ? nullptr : kOtherBuild;
}
