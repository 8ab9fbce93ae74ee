#include "ruby/host/RubyStackPoison.h"

#include "platform/base/AddressChecker.h"

#if defined(TW_ADDRESS_CHECKED)
#include <pthread.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>

__attribute__((noinline, no_sanitize_address)) void ClearAbandonedStackPoison() {
  // The lowest address of this thread's stack, looked up once per thread.
  thread_local char* low = nullptr;
  if (!low) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* addr = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &addr, &size) == 0;
    pthread_attr_destroy(&attr);
    if (!known) return;
    low = static_cast<char*>(addr);
  }
  // Everything below this frame is dead: no caller's variable lives there.
  char* here = static_cast<char*>(__builtin_frame_address(0));
  if (here > low) ASAN_UNPOISON_MEMORY_REGION(low, static_cast<size_t>(here - low));
}
#else
void ClearAbandonedStackPoison() {}
#endif
