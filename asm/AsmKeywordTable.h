#pragma once
// A case-sensitive set of names that the grammar matches longest-first.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

class CAsmKeywordTable {
 public:
  void Add(std::string_view name) {
    m_names.emplace(name);
    if (name.size() > m_maxLength) m_maxLength = name.size();
  }
  void Clear() {
    m_names.clear();
    m_maxLength = 0;
  }
  bool Contains(std::string_view name) const { return m_names.count(std::string(name)) != 0; }
  // Length of the longest stored name that [first, last) begins with; 0 when none.
  size_t LongestPrefix(const char* first, const char* last) const {
    size_t available = static_cast<size_t>(last - first);
    for (size_t n = available < m_maxLength ? available : m_maxLength; n > 0; --n)
      if (m_names.count(std::string(first, n))) return n;
    return 0;
  }

 private:
  std::unordered_set<std::string> m_names;
  size_t m_maxLength = 0;
};
