#pragma once
// A file copy in the shell's manner: a list of source paths and a list of target paths, each
// a sequence of zero-terminated paths ended by one more zero byte, copied pairwise when run.
// Targets are replaced without asking; with FOF_FILESONLY a source that is not a regular file
// fails the run. Each target gets its source's bytes and permission bits.
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

class CFileCopyOperation {
 public:
  enum List : int { kSources = 0, kTargets = 1 };
  static constexpr uint16_t FOF_NOCONFIRMATION = 0x0010;
  static constexpr uint16_t FOF_FILESONLY = 0x0080;

  CFileCopyOperation() = default;

  // Appends the path with its terminating zero and keeps the list's final zero behind it.
  void AddPath(int list, const CString& path);
  // Copies every source onto the target at the same position; 0 on success, else the system's
  // error number of the first failure (the copies before it stay). Clears the aborted flag.
  int Run();

  // The list as it stands: paths, each ended by a zero, then one more zero (empty when none).
  const std::vector<char>& GetList(int list) const { return list == kSources ? m_sources : m_targets; }

  uint16_t m_flags = 0;
  bool m_aborted = false;

 private:
  std::vector<char> m_sources;
  std::vector<char> m_targets;
};
