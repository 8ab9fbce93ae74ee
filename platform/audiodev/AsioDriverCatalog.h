#pragma once
// The installed ASIO-shaped drivers: compiled in, never named by configuration. "JACK" is always
// first; further drivers (test doubles, other back ends) are added by the program that links them.
#include <functional>
#include <string>
#include <vector>

#include "platform/audiodev/AsioDriver.h"

struct SAsioDriverEntry {
  std::string name;
  // Makes a new driver object; null when it cannot be created.
  std::function<IAsioDriver*()> create;
};

// The entries in index order.
std::vector<SAsioDriverEntry> GetAsioDriverEntries();
// Adds a driver at the end of the list; an entry of the same name is replaced in place.
void InstallAsioDriver(const SAsioDriverEntry& entry);
// Removes the named driver (the built-in JACK driver stays).
void RemoveAsioDriver(const std::string& name);
