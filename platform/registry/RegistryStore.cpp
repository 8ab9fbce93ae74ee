/*
 * Keeps registry data in one text file and converts between that text and keys with values.
 * RegistryData holds the parsed form, with an index from case-folded paths to records;
 * RegistryStore moves it to and from disk. Read takes no file lock and serves its callback from a
 * parse cached for the process, while Modify works under a lock file on a fresh parse and passes
 * changes to Save. Save puts a complete new file in place by rename, which is why readers need no
 * lock. Lines that cannot be parsed are skipped and mark the data as damaged.
 */
#include "platform/registry/RegistryStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/DebugOutput.h"
#include "platform/registry/Registry.h"

namespace {

// Compared with the whole first line; a changed text here would make every existing file count as
// damaged.
const char kHeader[] = "Tarnwick registry 1";

struct TypeName {
  uint32_t type;
  const char* name;
};
// Both directions use this table, and the words are part of the file format: renaming one makes
// lines already stored with it unreadable.
const TypeName kTypeNames[] = {
    {REG_NONE, "none"},   {REG_SZ, "sz"},         {REG_EXPAND_SZ, "expand_sz"},
    {REG_BINARY, "binary"}, {REG_DWORD, "dword"}, {REG_DWORD_BIG_ENDIAN, "dword_be"},
    {REG_LINK, "link"},   {REG_MULTI_SZ, "multi_sz"}, {REG_QWORD, "qword"},
};

std::string TypeToWord(uint32_t type) {
  for (const TypeName& t : kTypeNames)
    if (t.type == type) return t.name;
  // A type outside the table keeps its number, as type42 for 42, and WordToType reads it back.
  return "type" + std::to_string(type);
}

bool WordToType(const std::string& word, uint32_t& type) {
  for (const TypeName& t : kTypeNames)
    if (word == t.name) {
      type = t.type;
      return true;
    }
  if (word.size() > 4 && word.compare(0, 4, "type") == 0) {
    char* end = nullptr;
    unsigned long v = std::strtoul(word.c_str() + 4, &end, 10);
    if (*end == 0 && v <= 0xFFFFFFFFul) {
      type = static_cast<uint32_t>(v);
      return true;
    }
  }
  return false;
}

void AppendQuoted(std::string& out, const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  // Unsigned, so that c >> 4 is 0 to 15 for bytes above 0x7f too. Control and non-ASCII bytes
  // become \x escapes, so an entry stays on one line: a newline is written as \x0a.
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits one line into tokens: bare words and quoted texts (unescaped; `quoted` marks which).
bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::vector<bool>& quoted) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string token;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          token += c;
          continue;
        }
        if (i >= line.size()) return false;
        char e = line[i++];
        if (e == 'x') {
          if (i + 2 > line.size()) return false;
          int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
          if (hi < 0 || lo < 0) return false;
          token += static_cast<char>(hi * 16 + lo);
          i += 2;
        } else if (e == '\\' || e == '"') {
          token += e;
        } else {
          return false;
        }
      }
      if (!closed) return false;
      quoted.push_back(true);
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token += line[i++];
      quoted.push_back(false);
    }
    tokens.push_back(token);
  }
  return true;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>& data) {
  // Empty text is accepted and gives no bytes, which is how an empty value is stored.
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    data.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

// True when the data is a text with exactly one terminating zero, so it can be written quoted.
bool IsPlainText(const std::vector<uint8_t>& data) {
  if (data.empty() || data.back() != 0) return false;
  // The last byte is left out of the search: 'a' 0 passes, 'a' 0 0 does not, and a lone 0 passes
  // as the empty text.
  return std::memchr(data.data(), 0, data.size() - 1) == nullptr;
}

bool ReadAll(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Creates the folder and the folders above it (owner access only for new ones).
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  // Starts past the leading slash: /a/b makes /a, then /a/b. A folder that already exists is no
  // error.
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      std::string part = folder.substr(0, pos);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

// Changes ASCII letters only, byte for byte, so a folded path is as long as the original and
// offsets carry over, as SubkeyNames needs.
std::string RegistryData::Fold(const std::string& text) {
  std::string folded = text;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

RegKeyRecord* RegistryData::FindKey(const std::string& path) {
  auto it = m_index.find(Fold(path));
  return it == m_index.end() ? nullptr : &m_keys[it->second];
}

bool RegistryData::CreateKey(const std::string& path) {
  if (FindKey(path)) return false;
  size_t slash = path.rfind('\\');
  // Parents first, so that a key's parent has a record of its own and is listed by SubkeyNames one
  // level up.
  if (slash != std::string::npos) CreateKey(path.substr(0, slash));
  m_index[Fold(path)] = m_keys.size();
  m_keys.push_back(RegKeyRecord{path, {}});
  return true;
}

std::vector<std::string> RegistryData::SubkeyNames(const std::string& path) const {
  std::vector<std::string> names;
  // The trailing backslash keeps Soft from matching Software; the search below for a further
  // backslash drops grandchildren.
  std::string prefix = Fold(path) + '\\';
  for (const RegKeyRecord& key : m_keys) {
    std::string folded = Fold(key.path);
    if (folded.size() > prefix.size() && folded.compare(0, prefix.size(), prefix) == 0 &&
        folded.find('\\', prefix.size()) == std::string::npos)
      names.push_back(key.path.substr(prefix.size()));
  }
  return names;
}

RegValue* RegistryData::FindValue(RegKeyRecord& key, const std::string& name) {
  std::string folded = Fold(name);
  for (RegValue& v : key.values)
    if (Fold(v.name) == folded) return &v;
  return nullptr;
}

bool RegistryData::Parse(const std::string& text) {
  m_index.clear();
  m_keys.clear();
  m_damaged = false;
  RegKeyRecord* current = nullptr;
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      first = false;
      // A wrong first line is still parsed as an ordinary line, so a file that lost its header
      // keeps its keys.
      if (line != kHeader) m_damaged = true;
      else continue;
    }
    std::vector<std::string> tokens;
    std::vector<bool> quoted;
    if (!Tokenize(line, tokens, quoted)) {
      m_damaged = true;
      continue;
    }
    if (tokens.empty()) continue;
    if (tokens[0] == "key" && !quoted[0] && tokens.size() >= 2 && !quoted[1]) {
      std::string path = tokens[1];
      bool ok = true;
      for (size_t i = 2; i < tokens.size(); ++i) {
        if (!quoted[i] || tokens[i].empty() || tokens[i].find('\\') != std::string::npos) ok = false;
        path += '\\' + tokens[i];
      }
      if (!ok) {
        m_damaged = true;
        // Without this, the values under a bad key line would be added to the previous key.
        current = nullptr;
        continue;
      }
      CreateKey(path);
      current = FindKey(path);
    } else if (tokens[0] == "value" && !quoted[0] && tokens.size() == 4 && quoted[1] && !quoted[2] && current) {
      RegValue value;
      value.name = tokens[1];
      if (!WordToType(tokens[2], value.type)) {
        m_damaged = true;
        continue;
      }
      if (quoted[3]) {
        value.data.assign(tokens[3].begin(), tokens[3].end());
        // Serialize leaves the terminator out of quoted texts; it is restored here.
        value.data.push_back(0);
      } else if (tokens[3].compare(0, 4, "hex:") != 0 || !ParseHex(tokens[3].substr(4), value.data)) {
        m_damaged = true;
        continue;
      }
      // For a name given twice under one key, the last line wins.
      if (RegValue* existing = FindValue(*current, value.name)) *existing = std::move(value);
      else current->values.push_back(std::move(value));
    } else {
      m_damaged = true;
    }
  }
  return !m_damaged;
}

std::string RegistryData::Serialize() const {
  static const char hex[] = "0123456789abcdef";
  std::string out = kHeader;
  out += '\n';
  for (const RegKeyRecord& key : m_keys) {
    size_t slash = key.path.find('\\');
    out += "key ";
    out += key.path.substr(0, slash);
    while (slash != std::string::npos) {
      size_t next = key.path.find('\\', slash + 1);
      out += ' ';
      AppendQuoted(out, key.path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
      slash = next;
    }
    out += '\n';
    for (const RegValue& v : key.values) {
      out += "value ";
      AppendQuoted(out, v.name);
      out += ' ';
      out += TypeToWord(v.type);
      out += ' ';
      // Parse adds one zero to quoted data, so only bytes ending in exactly one zero may be
      // quoted. A REG_SZ of Hi with its terminator becomes sz "Hi"; a REG_DWORD with bytes 01 00
      // 00 00 becomes dword hex:01000000.
      if (IsPlainText(v.data) && (v.type == REG_SZ || v.type == REG_EXPAND_SZ)) {
        AppendQuoted(out, std::string(v.data.begin(), v.data.end() - 1));
      } else {
        out += "hex:";
        for (uint8_t b : v.data) {
          out += hex[b >> 4];
          out += hex[b & 15];
        }
      }
      out += '\n';
    }
  }
  return out;
}

bool RegistryStore::ReadText(std::string& text) const {
  text.clear();
  if (m_path.empty()) return true;
  int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file is an empty store. Other errors must fail, or Modify would take an unreadable
  // store for an empty one and replace it.
  if (fd < 0) return errno == ENOENT;
  bool ok = ReadAll(fd, text);
  ::close(fd);
  return ok;
}

void RegistryStore::Parse(RegistryData& data, const std::string& text) const {
  if (!data.Parse(text)) DebugOutput("Registry store has unreadable lines: " + m_path + "\n");
}

bool RegistryStore::Load(RegistryData& data) {
  data.Parse(std::string());
  std::string text;
  if (!ReadText(text)) return false;
  Parse(data, text);
  return true;
}

bool RegistryStore::Save(const RegistryData& data, bool keepDamaged) {
  if (keepDamaged) {
    // Keep the unreadable original beside the store before it is replaced.
    std::string copy = m_path + ".damaged";
    ::unlink(copy.c_str());
    // A second link keeps the old bytes reachable after the rename below; if it cannot be made,
    // the save is given up and the store stays as it was.
    if (::link(m_path.c_str(), copy.c_str()) != 0) return false;
  }
  // In the same folder, so the rename stays within one file system and replaces the store in one
  // step.
  std::string temp = m_path + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Flushed before the rename, so a crash does not leave the store's name on a half-written file.
  bool ok = WriteAll(fd, data.Serialize()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), m_path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

namespace {

// The store as last parsed for a read, with the text it came from. Settings are read a value at a
// time, hundreds at start-up: the file is read for each, but parsed again only when its text
// changed.
struct SParsedStore {
  std::string path;
  std::string text;
  RegistryData data;
};
std::mutex g_parsedMutex;
std::unique_ptr<SParsedStore> g_parsed;

}  // namespace

// The callback runs under g_parsedMutex on the shared cache: it must not call Read again, change
// the data or keep pointers into it. If the file cannot be read it gets empty data instead.
void RegistryStore::Read(const std::function<void(RegistryData&)>& read) {
  std::string text;
  if (!ReadText(text)) {
    RegistryData empty;
    read(empty);
    return;
  }
  std::lock_guard<std::mutex> lock(g_parsedMutex);
  // Comparing the text also catches changes made by Modify or another process, so nothing has to
  // invalidate the cache.
  if (!g_parsed || g_parsed->path != m_path || g_parsed->text != text) {
    auto parsed = std::make_unique<SParsedStore>();
    parsed->path = m_path;
    Parse(parsed->data, text);
    parsed->text = std::move(text);
    g_parsed = std::move(parsed);
  }
  read(g_parsed->data);
}

int32_t RegistryStore::Modify(const std::function<int32_t(RegistryData&, bool& changed)>& modify) {
  std::string folder = FolderOf(m_path);
  if (m_path.empty() || !MakeFolders(folder)) return ERROR_ACCESS_DENIED;
  // A file of its own, since Save replaces the store file and a lock on that would stay with the
  // old one. Each call opens it anew, so flock also keeps threads of one process apart.
  std::string lockPath = m_path + ".lock";
  int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return ERROR_ACCESS_DENIED;
  while (::flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(lockFd);
      return ERROR_ACCESS_DENIED;
    }
  }
  int32_t result = ERROR_SUCCESS;
  RegistryData data;
  // Read only once the lock is held, so the changes of the previous holder are included.
  if (!Load(data)) {
    result = ERROR_ACCESS_DENIED;
  } else {
    bool changed = false;
    result = modify(data, changed);
    // After a failed callback, or one that changed nothing, the file is left alone and the local
    // copy is dropped.
    if (result == ERROR_SUCCESS && changed && !Save(data, data.Damaged())) result = ERROR_WRITE_FAULT;
  }
  ::flock(lockFd, LOCK_UN);
  ::close(lockFd);
  return result;
}
