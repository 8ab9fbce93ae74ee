/*
 * Splits a URI list into lines and turns each acceptable file: URI into an absolute local path,
 * dropping a refused line without failing the rest. A URI loses its scheme, then its query and
 * fragment, then its host, and only what remains is percent-decoded, so an escaped '?' or '#'
 * stays in the path.
 */
#include "platform/ui/transfer/UriList.h"

namespace {

// Folds ASCII letters only, whatever the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool LocalPathFromFileUri(std::string_view uri, std::string_view hostName, std::string* path) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || !EqualNoCase(uri.substr(0, kScheme.size()), kScheme)) return false;
  std::string_view rest = uri.substr(kScheme.size());
  // Query and fragment are not part of the path; a '?' or '#' in a file name arrives escaped.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // "///home/a%20b" has an empty host and leaves "/home/a%20b"; "/tmp/x", with no host part, skips
  // this block.
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !EqualNoCase(host, "localhost") && (hostName.empty() || !EqualNoCase(host, hostName)))
      return false;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return false;
  std::string decoded;
  decoded.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '\0') return false;
    if (rest[i] != '%') {
      decoded.push_back(rest[i]);
      continue;
    }
    // Both digits must lie inside the text, so a trailing "%4" yields -1 and refuses the whole
    // URI. "%20" gives 2 * 16 + 0 = 32, a space.
    const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return false;
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  *path = std::move(decoded);
  return true;
}

std::vector<std::string> LocalPathsFromUriList(std::string_view text, std::string_view hostName) {
  std::vector<std::string> paths;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // Without a final newline the last line consumes all that is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string path;
    if (LocalPathFromFileUri(line, hostName, &path)) paths.push_back(std::move(path));
  }
  return paths;
}
