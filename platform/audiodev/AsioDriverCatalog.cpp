/*
 * Keeps one process-wide driver list behind a mutex: readers get a copy, while installs and
 * removals edit the shared vector. The JACK entry is seeded on first use, so new names land after
 * it.
 */
#include "platform/audiodev/AsioDriverCatalog.h"

#include <mutex>

#include "platform/audiodev/JackAsioDriver.h"

namespace {
std::mutex& CatalogMutex() {
  static std::mutex m;
  return m;
}
std::vector<SAsioDriverEntry>& Catalog() {
  static std::vector<SAsioDriverEntry> entries{{"JACK", [] { return static_cast<IAsioDriver*>(new CJackAsioDriver()); }}};
  return entries;
}
}  // namespace

std::vector<SAsioDriverEntry> GetAsioDriverEntries() {
  std::lock_guard<std::mutex> lock(CatalogMutex());
  // The copy is made before the lock is released, so a caller can walk it while others edit the
  // list.
  return Catalog();
}

void InstallAsioDriver(const SAsioDriverEntry& entry) {
  std::lock_guard<std::mutex> lock(CatalogMutex());
  for (SAsioDriverEntry& e : Catalog()) {
    if (e.name == entry.name) {
      e = entry;
      return;
    }
  }
  Catalog().push_back(entry);
}

void RemoveAsioDriver(const std::string& name) {
  if (name == "JACK") return;
  std::lock_guard<std::mutex> lock(CatalogMutex());
  auto& entries = Catalog();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->name == name) {
      entries.erase(it);
      return;
    }
  }
}
