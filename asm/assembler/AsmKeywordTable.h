#pragma once
// A case-sensitive set of names that the grammar matches longest-first.
#include <bitset>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

class CAsmKeywordTable {
 public:
  void Add(std::string_view name) {
    m_names.emplace(name);
    if (!name.empty()) m_firstChars.set(static_cast<unsigned char>(name[0]));
    if (name.size() > m_maxLength) m_maxLength = name.size();
  }
  void Clear() {
    m_names.clear();
    m_firstChars.reset();
    m_maxLength = 0;
  }
  bool Contains(std::string_view name) const { return m_names.find(name) != m_names.end(); }
  // Length of the longest stored name that [first, last) begins with; 0 when none.
  size_t LongestPrefix(const char* first, const char* last) const {
    size_t available = static_cast<size_t>(last - first);
    if (available == 0 || !m_firstChars.test(static_cast<unsigned char>(*first))) return 0;
    for (size_t n = available < m_maxLength ? available : m_maxLength; n > 0; --n)
      if (m_names.find(std::string_view(first, n)) != m_names.end()) return n;
    return 0;
  }

 private:
  // Looked up by string_view without building a string per look-up.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> m_names;
  std::bitset<256> m_firstChars;  // first characters of the stored names
  size_t m_maxLength = 0;
};
