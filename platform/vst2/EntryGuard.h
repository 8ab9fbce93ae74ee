#pragma once
// Runs the body of a host-facing entry and turns any exception into the entry's neutral answer,
// reported on the debug output. Used by every function a host calls through the AEffect record.
#include <exception>

namespace vst2 {

void ReportEntryException(const char* entry, const char* what) noexcept;

template <typename R, typename F>
R GuardEntry(const char* entry, R fallback, F&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    ReportEntryException(entry, e.what());
  } catch (...) {
    ReportEntryException(entry, nullptr);
  }
  return fallback;
}

}  // namespace vst2
