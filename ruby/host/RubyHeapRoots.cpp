/*
 * Posts a work item that walks the interpreter's object pages on the Ruby thread and registers
 * each newly seen one as a leak-check root, while the caller waits.
 */
#include "ruby/host/RubyHeapRoots.h"

#include <set>

#include "engine/component/TimedEventBase.h"
#include "platform/base/AddressChecker.h"
#include "ruby/host/RubyInterpreter.h"

#if defined(TW_ADDRESS_CHECKED)
#include <sanitizer/lsan_interface.h>

extern "C" void rb_objspace_each_objects(int (*callback)(void* start, void* end, size_t stride, void* data),
                                         void* data);

namespace {

class CRubyHeapRootsItem : public CTimedEventBase {
 public:
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "HeapRoots"; }
  void ExecuteOnRubyThread() override {
    // Only this thread walks the pages: the set needs no lock. A page is registered once, however
    // often the pages are handed over.
    rb_objspace_each_objects(
        [](void* start, void* end, size_t, void*) {
          // Static, so it outlives the item: a later walk registers only start addresses not seen
          // before.
          static std::set<void*> known;
          if (known.insert(start).second)
            __lsan_register_root_region(start, static_cast<size_t>(static_cast<char*>(end) - static_cast<char*>(start)));
          // Zero continues the walk; a nonzero result would end it early.
          return 0;
        },
        nullptr);
  }
};

}  // namespace

void HandRubyHeapToLeakCheck() {
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
  if (!host->IsRunning()) return;
  // With false, a thread busy for over 10 ms would get the item refused, leaving new pages
  // unregistered.
  host->PostAndWait(new CRubyHeapRootsItem, true);
}

#else

void HandRubyHeapToLeakCheck() {}

#endif
