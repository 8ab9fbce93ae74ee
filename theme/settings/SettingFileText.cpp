#include "theme/settings/SettingFileText.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

const char kWhiteSpace[] = " \t\r\n\v\f";

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadSettingFileText(const CString& path, CString& text) {
  text.Empty();
  if (path.IsEmpty()) return false;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return false;
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
  if (std::ferror(file.get())) return false;
  // The text ends at the first zero byte of the whole file, wherever reads happened to split it.
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  text = CString(std::move(bytes));
  return true;
}

CString TrimSettingText(const CString& text) {
  CString t = text;
  t.Trim(kWhiteSpace);
  return t;
}

std::vector<CString> SplitSettingLines(const CString& text) {
  std::string s;
  s.reserve(text.GetLength());
  const std::string& in = text.str();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') continue;
    s += in[i];
  }
  CString whole = TrimSettingText(CString(std::move(s)));
  std::vector<CString> lines;
  if (whole.IsEmpty()) return lines;
  int start = 0;
  for (;;) {
    const int lf = whole.Find('\n', start);
    if (lf < 0) {
      lines.push_back(TrimSettingText(whole.Mid(start)));
      break;
    }
    lines.push_back(TrimSettingText(whole.Mid(start, lf - start)));
    start = lf + 1;
  }
  return lines;
}

CString SettingLineSortKey(const CString& line) {
  int first = 1;
  const int n = line.GetLength();
  while (first < n && static_cast<signed char>(line[first]) > 90) ++first;
  return first < n ? line.Mid(first) : CString();
}

bool WriteSettingLines(const CString& path, const std::vector<CString>& lines) {
  if (path.IsEmpty()) return false;
  const std::string& p = path.str();
  const size_t cut = p.find_last_of("/\\");
  if (cut != std::string::npos && cut > 0) {
    std::error_code ec;
    std::filesystem::create_directories(p.substr(0, cut), ec);  // a failure shows when opening
  }
  std::string text;
  for (const CString& line : lines) {
    if (line.IsEmpty()) continue;
    if (!text.empty()) text += "\r\n";
    text += line.str();
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(p.c_str(), "wb"));
  if (!file) return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) return false;
  return std::fflush(file.get()) == 0;
}
