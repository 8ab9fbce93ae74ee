/*
 * Holds one set of host values and one observer for the process, both guarded by the same mutex;
 * readers get a copy.
 */
#include "plugin/vst2/HostInfo.h"

#include <mutex>

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

HostInfoValues& Values() {
  static HostInfoValues values;
  return values;
}

HostInfoObserver g_observer = nullptr;

}  // namespace

void SetHostInfo(const CString& product, const CString& vendor, int32_t vendorVersion) {
  // Copied under the lock but called after it is released: the observer leads to GetHostInfo,
  // which would deadlock on this non-recursive mutex.
  HostInfoObserver observer;
  {
    std::lock_guard<std::mutex> guard(Lock());
    Values() = HostInfoValues{product, vendor, vendorVersion, true};
    observer = g_observer;
  }
  if (observer) observer();
}

HostInfoValues GetHostInfo() {
  std::lock_guard<std::mutex> guard(Lock());
  return Values();
}

void ResetHostInfo() {
  std::lock_guard<std::mutex> guard(Lock());
  Values() = HostInfoValues{};
}

void SetHostInfoObserver(HostInfoObserver observer) {
  std::lock_guard<std::mutex> guard(Lock());
  g_observer = observer;
}
