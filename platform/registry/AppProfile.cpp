/*
 * Reads and writes small settings through one of two back ends, chosen on each call by a
 * process-wide flag. With the flag set, a call opens the section's registry key under
 * HKEY_CURRENT_USER, does its work and closes the key; otherwise the value lives in a
 * mutex-guarded map. Values are not carried over when the flag changes, so UseSettingsStore
 * belongs before the first read or write. The getters check the stored type and give the fallback
 * on a mismatch or a missing value.
 */
#include "platform/registry/AppProfile.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/registry/Registry.h"

namespace AppProfile {
namespace {

std::atomic<bool> g_useStore{false};

// The profile of a process without a store: each value keeps its type, as in the store.
struct ProcessValue {
  // Tells which of text and number is valid; the other may hold a leftover from an earlier write
  // of the other type.
  uint32_t type = REG_SZ;
  std::string text;
  int number = 0;
};
std::mutex g_mutex;
std::map<std::string, ProcessValue>& ProcessValues() {
  // Never deleted, so the map outlives static destructors and can still be used during exit.
  static auto* values = new std::map<std::string, ProcessValue>;
  return *values;
}
// The newline keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise share the key
// "abc".
std::string ProcessKey(const std::string& section, const std::string& entry) { return section + '\n' + entry; }

std::string SectionKey(const std::string& section) { return "Software\\Ombrevik\\Tarnwick\\" + section; }

// A value of the section's key in the store: false when the key or the value is missing.
bool ReadStored(const std::string& section, const std::string& entry, uint32_t* type, std::vector<uint8_t>* data) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Two queries: the first, without a buffer, gives the size; the second fetches the bytes. If the
  // value grew in between, the second fails with ERROR_MORE_DATA and the read counts as missing;
  // if it shrank, the last resize drops the excess.
  uint32_t size = 0;
  bool ok = RegQueryValueEx(key, entry.c_str(), nullptr, type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    data->resize(size);
    ok = RegQueryValueEx(key, entry.c_str(), nullptr, type, data->data(), &size) == ERROR_SUCCESS;
    data->resize(size);
  }
  RegCloseKey(key);
  return ok;
}

bool WriteStored(const std::string& section, const std::string& entry, uint32_t type, const uint8_t* data, uint32_t size) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                     nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool ok = RegSetValueEx(key, entry.c_str(), 0, type, data, size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace

void UseSettingsStore(bool use) { g_useStore = use; }

std::string GetString(const std::string& section, const std::string& entry, const std::string& fallback) {
  if (g_useStore) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (!ReadStored(section, entry, &type, &data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return fallback;
    std::string text(data.begin(), data.end());
    // Cuts at the first zero; without one, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = ProcessValues().find(ProcessKey(section, entry));
  return it == ProcessValues().end() || it->second.type != REG_SZ ? fallback : it->second.text;
}

int GetInt(const std::string& section, const std::string& entry, int fallback) {
  if (g_useStore) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (!ReadStored(section, entry, &type, &data) || type != REG_DWORD || data.size() != 4) return fallback;
    // Little-endian, as WriteInt stores it: the bytes 2c 01 00 00 give 0x12c, which is 300.
    return static_cast<int>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                            static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = ProcessValues().find(ProcessKey(section, entry));
  return it == ProcessValues().end() || it->second.type != REG_DWORD ? fallback : it->second.number;
}

bool WriteString(const std::string& section, const std::string& entry, const std::string& value) {
  if (g_useStore) {
    // Stored with its terminating zero, as texts are.
    const std::string text = value.substr(0, value.find('\0'));
    return WriteStored(section, entry, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                       static_cast<uint32_t>(text.size() + 1));
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  ProcessValue& v = ProcessValues()[ProcessKey(section, entry)];
  v.type = REG_SZ;
  v.text = value.substr(0, value.find('\0'));
  return true;
}

bool WriteInt(const std::string& section, const std::string& entry, int value) {
  if (g_useStore) {
    const uint32_t u = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
    return WriteStored(section, entry, REG_DWORD, bytes, 4);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  ProcessValue& v = ProcessValues()[ProcessKey(section, entry)];
  v.type = REG_DWORD;
  v.number = value;
  return true;
}

}  // namespace AppProfile
