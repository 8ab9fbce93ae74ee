/*
 * Lists the entries of one folder that match a wildcard and keeps them in m_names until the next
 * search. A search trigger reads the pattern and converts it to UTF-8 for the file system;
 * FindMatchingNames splits it and runs each directory entry through WildcardMatch. The names are
 * converted back and stored before the outputs fire, so that components reading in response get
 * the new list.
 */
#include "io/system/InstFindFiles.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "io/base/IoPins.h"

namespace FF = FindFilesPins;

bool WildcardMatch(const char* pattern, const char* name) {
  // Greedy matching with one step back to the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' ||
               (*pattern && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                std::tolower(static_cast<unsigned char>(*name)))) {
      ++pattern;
      ++name;
    } else if (star) {
      // Lets the last '*' take one more character and tries again: with "*ab" against "aab", 'b'
      // fails at the second 'a', so matching resumes there and succeeds.
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

std::vector<std::string> FindMatchingNames(const std::string& pattern) {
  std::vector<std::string> names;
  const size_t split = pattern.find_last_of("/\\");
  if (split == std::string::npos) return names;
  std::string folder = split == 0 ? std::string("/") : pattern.substr(0, split);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  const std::string wanted = pattern.substr(split + 1);
  if (wanted.empty()) return names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (WildcardMatch(wanted.c_str(), entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

CInstFindFiles::CInstFindFiles(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstFindFiles::L2R_TriggerId(TriggerId, int i) {
  if (i != FF::In::kSearch) return;
  const CString pattern = InString(this, FF::In::kPattern, NewTriggerId());
  m_names.clear();
  for (const std::string& name : FindMatchingNames(Cp1252ToUtf8(pattern.GetString()))) {
    m_names.push_back(CString(Utf8ToCp1252(name).c_str()));
  }
  for (int o : {FF::Out::kNames, FF::Out::kCount, FF::Out::kDone}) FireOut(this, o, NewTriggerId());
}

StringArray* CInstFindFiles::R2L_GetStringArray(TriggerId, int) { return &m_names; }
int32_t CInstFindFiles::R2L_GetInt(TriggerId, int) { return static_cast<int32_t>(m_names.size()); }

CString CInstFindFiles::R2L_GetString(TriggerId, int o) {
  CString text;
  if (o != FF::Out::kNames) return text;
  for (const CString& name : m_names) text += name + "\r\n";
  return text;
}
