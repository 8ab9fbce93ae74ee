#include "platform/base/StringTable.h"

#include <fstream>
#include <map>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<unsigned, std::string> g_table;
}  // namespace

std::string LoadResString(unsigned id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_table.find(id);
  return it == g_table.end() ? std::string() : it->second;
}

bool LoadStringTableFile(const std::string& path) {
  std::map<unsigned, std::string> table;
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      auto tab = line.find('\t');
      if (tab == std::string::npos || tab == 0) continue;
      char* end = nullptr;
      unsigned long id = std::strtoul(line.c_str(), &end, 10);
      if (end != line.c_str() + tab || id > 0xFFFFFFFFul) continue;
      table[static_cast<unsigned>(id)] = line.substr(tab + 1);
    }
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_table.swap(table);
  return true;
}
