#include "platform/registry/AppProfile.h"

#include <map>
#include <mutex>

// Stand-in until the store road is built: the process's own map.
namespace AppProfile {
namespace {
std::mutex g_mutex;
std::map<std::string, std::string>& Values() {
  static auto* values = new std::map<std::string, std::string>;
  return *values;
}
}  // namespace

void UseSettingsStore(bool use) { (void)use; }

std::string GetString(const std::string& section, const std::string& entry, const std::string& fallback) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Values().find(section + '\n' + entry);
  return it == Values().end() ? fallback : it->second;
}

int GetInt(const std::string& section, const std::string& entry, int fallback) {
  const std::string text = GetString(section, entry, "");
  return text.empty() ? fallback : std::stoi(text);
}

bool WriteString(const std::string& section, const std::string& entry, const std::string& value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Values()[section + '\n' + entry] = value;
  return true;
}

bool WriteInt(const std::string& section, const std::string& entry, int value) {
  return WriteString(section, entry, std::to_string(value));
}

}  // namespace AppProfile
