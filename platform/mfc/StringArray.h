#pragma once
// The platform's growable array of strings, as far as the system uses it.
#include <vector>

#include "platform/mfc/CString.h"

class CStringArray {
 public:
  // Appends the string; answers its index.
  int Add(const CString& s) {
    m_items.push_back(s);
    return static_cast<int>(m_items.size()) - 1;
  }
  int GetSize() const { return static_cast<int>(m_items.size()); }
  const CString& GetAt(int i) const { return m_items.at(static_cast<size_t>(i)); }
  const CString& operator[](int i) const { return GetAt(i); }
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<CString> m_items;
};

// Appends every string to the array, in order.
inline void CopyToStringArray(const std::vector<CString>& from, CStringArray& to) {
  for (const CString& s : from) to.Add(s);
}
