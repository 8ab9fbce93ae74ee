/*
 * Takes a path or command line apart at '/' and '\' and joins the pieces again with '/'. Parse
 * fills the drive, folder and name fields at once, but leaves folder parts and arguments to
 * SplitFolderParts and SplitArguments, which run when GetFolderPart or GetArgument asks and keep
 * their lists until the next Parse. A filled list is taken as current, so code that changes
 * m_folder or m_argumentText must clear the matching list. GetAbsolutePath joins a relative path
 * to a base and lets CanonicalizePath settle the "." and ".." parts.
 */
#include "plugin/base/ParsePath.h"

#include <cctype>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Everything after the first blank outside double quotes.
int ArgumentStart(const CString& text) {
  // The result is the index of the blank itself, or -1 without one. In "C:/My App/x.exe" /a with
  // its quotes, the blank at 6 is quoted, so 17 is returned.
  bool quoted = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    char c = text[i];
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) return i;
  }
  return -1;
}

}  // namespace

CString AppendPathSeparator(const CString& path) {
  if (path.IsEmpty() || IsSeparator(path[path.GetLength() - 1])) return path;
  return path + '/';
}

// Walks the text once with parts as a stack: "C:\a\.\b\..\c" gets the prefix "C:/", pushes a and
// b, pops b at "..", pushes c and gives "C:/a/c". On false, out is left untouched.
bool CanonicalizePath(const CString& path, CString& out) {
  const std::string& s = path.str();
  std::string prefix;
  size_t i = 0;
  if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') {
    prefix = s.substr(0, 2);
    i = 2;
  }
  bool absolute = i < s.size() && IsSeparator(s[i]);
  // All leading separators go into the prefix, so the two of a network path survive; doubled ones
  // further on vanish as empty parts.
  while (i < s.size() && IsSeparator(s[i])) {
    prefix += '/';
    ++i;
  }
  std::vector<std::string> parts;
  std::string current;
  bool trailing = false;
  // The extra round at i == s.size() ends the last part, which has no separator after it.
  for (; i <= s.size(); ++i) {
    if (i == s.size() || IsSeparator(s[i])) {
      trailing = i < s.size();
      if (current == "..") {
        if (!parts.empty() && parts.back() != "..") {
          parts.pop_back();
        } else if (!absolute) {
          // An absolute path ignores a ".." at its root, so "/../a" gives "/a"; a relative one has
          // nothing left to remove.
          return false;
        }
      } else if (!current.empty() && current != ".") {
        parts.push_back(current);
      }
      current.clear();
    } else {
      current += s[i];
    }
  }
  std::string result = prefix;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) result += '/';
    result += parts[k];
  }
  if (trailing && !parts.empty()) result += '/';
  out = CString(result);
  return true;
}

// Each piece starts with a blank so that the texts of several arguments can be joined directly.
// Switch '-', name o and value "my file" give -o "my file", quoted because an unquoted blank would
// split the value.
CString CParsePath::CArgument::GetText() const {
  CString out;
  if (!m_name.IsEmpty()) out.Format(" %c%s", m_switch, m_name.GetString());
  if (!m_value.IsEmpty()) {
    if (m_value.Find(' ') >= 0) {
      out += " \"" + m_value + "\"";
    } else {
      out += " " + m_value;
    }
  }
  return out;
}

CParsePath::CParsePath(const char* text, bool folderMode, bool splitArguments) { Parse(text, folderMode, splitArguments); }

void CParsePath::Parse(const char* text, bool folderMode, bool splitArguments) {
  m_text = text ? text : "";
  m_drive.Empty();
  m_folder.Empty();
  m_title.Empty();
  m_relative = false;
  m_folderParts.clear();
  m_extension.Empty();
  m_arguments.clear();

  CString buffer = m_text;
  if (splitArguments) {
    int at = ArgumentStart(buffer);
    m_argumentText = at < 0 ? CString() : buffer.Mid(at + 1);
    if (at >= 0) buffer = buffer.Left(at);
  }
  // The quotes can be removed only after the arguments are cut off, since they keep blanks inside
  // the path from ending it.
  if (buffer.GetLength() >= 2 && buffer[0] == '"' && buffer[buffer.GetLength() - 1] == '"') {
    buffer = buffer.Mid(1, buffer.GetLength() - 2);
  }
  if (buffer.IsEmpty()) return;

  CString drive, folder, title, extension;
  int pos = 0;
  if (buffer.GetLength() >= 2 && std::isalpha(static_cast<unsigned char>(buffer[0])) && buffer[1] == ':') {
    drive = buffer.Left(2);
    pos = 2;
  }
  int lastSep = -1;
  for (int i = pos; i < buffer.GetLength(); ++i) {
    if (IsSeparator(buffer[i])) lastSep = i;
  }
  if (lastSep >= 0) {
    folder = buffer.Mid(pos, lastSep + 1 - pos);
    pos = lastSep + 1;
  }
  CString rest = buffer.Mid(pos);
  // The dot is searched for after the last separator, so one in a folder name starts no extension.
  // "x.tar.gz" splits into title "x.tar" and extension ".gz", whose dot is removed below.
  int dot = rest.ReverseFind('.');
  if (dot >= 0) {
    title = rest.Left(dot);
    extension = rest.Mid(dot);
  } else {
    title = rest;
  }
  folder.Replace('\\', '/');
  m_drive = drive;
  m_folder = folder;
  // A bare name such as "x.txt" has no folder and stays not relative, so GetAbsolutePath returns
  // empty for it.
  if (!m_folder.IsEmpty()) m_relative = m_folder[0] != '/';

  if (folderMode) {
    // The last name counts as a folder too: "C:/a/b" gives "/a/b/". With "C:/a/b/" the title is
    // empty and the outer call adds no second separator.
    m_folder = AppendPathSeparator(AppendPathSeparator(m_folder) + title);
    m_title.Empty();
    m_extension.Empty();
    return;
  }
  m_title = title;
  if (!m_title.IsEmpty()) {
    extension.Remove('.');
    m_extension = extension;
  }
}

CString CParsePath::GetFileName() const {
  if (m_extension.IsEmpty()) return m_title;
  return m_title + "." + m_extension;
}

CString CParsePath::GetPath(bool withArguments, bool wholeText) {
  CString out = wholeText ? m_text : GetFolder() + GetFileName();
  if (withArguments) {
    CString args = GetArgumentText();
    if (!args.IsEmpty()) out += " " + args;
  }
  return out;
}

CString CParsePath::GetAbsolutePath(const CString& baseFolder) {
  if (!m_relative || baseFolder.IsEmpty()) return CString();
  CString out;
  // Base "C:/p" and "../q/x.twq" join to "C:/p/../q/x.twq", which becomes "C:/q/x.twq".
  if (!CanonicalizePath(AppendPathSeparator(baseFolder) + GetPath(false, false), out)) return CString();
  return out;
}

void CParsePath::SplitFolderParts() {
  if (!m_folderParts.empty() || m_folder.IsEmpty()) return;
  int start = 0;
  if (!m_relative) {
    // Skip the root separator, or the two of a network path.
    while (start < 2 && start < m_folder.GetLength() && m_folder[start] == '/') ++start;
  }
  CString part;
  // A part is stored when its closing '/' is met. Parse leaves a non-empty m_folder ending in '/',
  // so the last part is stored as well.
  for (int i = start; i < m_folder.GetLength(); ++i) {
    if (m_folder[i] == '/') {
      m_folderParts.push_back(part);
      part.Empty();
    } else {
      part += m_folder[i];
    }
  }
}

CString CParsePath::GetFolderPart(int index) {
  if (index < 0) return m_folder;
  SplitFolderParts();
  return index < static_cast<int>(m_folderParts.size()) ? m_folderParts[index] : CString();
}

CString CParsePath::GetArgumentText() {
  if (m_argumentText.IsEmpty() && !m_arguments.empty()) {
    CString text;
    for (const auto& a : m_arguments) text += a.GetText();
    text.TrimLeft();
    m_argumentText = text;
  }
  return m_argumentText;
}

// Pairs each switch with the value after it: /a 1 -b "my file" gives a with 1 and b with my file.
// A switch followed by another switch gets an empty value, and a value without a switch gets an
// empty name.
void CParsePath::SplitArguments() {
  if (!m_arguments.empty() || m_argumentText.IsEmpty()) return;
  CString copy = m_argumentText;
  copy.Trim();
  // The added blank ends the last token, which would otherwise not be found by the search below.
  copy += ' ';
  CArgument current;
  auto complete = [&]() {
    if (current.m_name.Remove('/')) current.m_switch = '/';
    if (current.m_name.Remove('-')) current.m_switch = '-';
    current.m_name.Remove(' ');
    m_arguments.push_back(current);
    current.m_name.Empty();
    current.m_value.Empty();
  };
  for (;;) {
    int hit = copy.FindOneOf(" \"");
    if (hit < 0) break;
    int consumed;
    if (copy[hit] == '"') {
      int close = copy.Find('"', hit + 1);
      // An unclosed quote ends the split; a switch name still waiting for its value is stored
      // after the loop.
      if (close < 0) break;
      current.m_value = copy.Mid(hit + 1, close - hit - 1);
      consumed = close;
    } else {
      CString token = copy.Left(hit);
      if (copy[0] == '/' || copy[0] == '-') {
        if (!current.m_name.IsEmpty()) complete();
        current.m_name = token;
      } else {
        current.m_value = token;
      }
      consumed = hit;
    }
    if (!current.m_value.IsEmpty()) complete();
    copy = copy.Mid(consumed + 1);
    copy.TrimLeft();
  }
  if (!current.m_name.IsEmpty()) complete();
}

CString CParsePath::GetArgument(int index, bool name) {
  SplitArguments();
  if (index < 0 || index >= static_cast<int>(m_arguments.size())) return CString();
  return name ? m_arguments[index].m_name : m_arguments[index].m_value;
}
