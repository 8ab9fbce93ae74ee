#include "platform/base/ProcessValues.h"

#include "platform/mfc/CFile.h"

const char* GetProductName() { return "Tarnwick"; }
int GetMinFileFormatVersion() { return 78; }
int GetFileFormatVersion() { return 161; }

namespace {

// Built on first use: the library's constructor stores the path before the static objects of
// this file are constructed.
std::string& PluginFilePath() {
  static std::string path;
  return path;
}

}  // namespace

void SetPluginFilePath(const std::string& path) { PluginFilePath() = path; }
const std::string& GetPluginFilePath() { return PluginFilePath(); }

bool IsZipFile(CFile* file) {
  if (!file) return false;
  try {
    char head[2] = {0, 0};
    file->SeekToBegin();
    unsigned n = file->Read(head, 2);
    file->SeekToBegin();
    return n == 2 && head[0] == 'P' && head[1] == 'K';
  } catch (const CFileException&) {
    return false;
  }
}

bool IsZipFilePath(const std::string& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  return IsZipFile(&file);
}
