#pragma once
// File search: a pattern "folder/name" (split at the last '/' or '\'; '*' and '?' in the name,
// matched without regard to case) lists the matching entries of the folder, "." and ".." included
// when they match, sorted by name. A pattern without a folder searches nothing.
#include <string>
#include <vector>

#include "engine/component/Inst.h"

namespace FindFilesPins {
namespace In { enum : int { kPattern, kSearch }; }
namespace Out { enum : int { kNames, kCount, kDone }; }
}  // namespace FindFilesPins

// The names (UTF-8) in the pattern's folder that match its last part.
std::vector<std::string> FindMatchingNames(const std::string& pattern);
// Whether the name matches the wildcard pattern ('*' any run, '?' one character), ignoring case.
bool WildcardMatch(const char* pattern, const char* name);

class CInstFindFiles : public CInst {
 public:
  CInstFindFiles(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;

 private:
  StringArray m_names;
};
