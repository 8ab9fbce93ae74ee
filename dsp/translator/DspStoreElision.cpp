#include "dsp/translator/DspStoreElision.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Every name in the text.
std::vector<std::string> Names(const std::string& text) {
  std::vector<std::string> names;
  for (size_t i = 0; i < text.size();) {
    if (IsNameStart(text[i])) {
      size_t j = i;
      while (j < text.size() && IsNameChar(text[j])) ++j;
      names.push_back(text.substr(i, j - i));
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      while (i < text.size() && IsNameChar(text[i])) ++i;  // a number, 0x1F included
    } else {
      ++i;
    }
  }
  return names;
}

// Instructions whose first operand, when it is memory, is only written.
bool IsPlainMove(const std::string& m) {
  static const char* const kMoves[] = {"mov",   "movss",  "movsd",  "movaps", "movups", "movapd", "movupd",
                                       "movd",  "movq",   "movdqa", "movdqu", "movlps", "movhps", "movlpd",
                                       "movhpd", "fstp",  "fst",    "fistp",  "fist",   "dfstp",  "dfst",
                                       "dfistp", "dfist", "fisttp"};
  for (const char* k : kMoves)
    if (m == k) return true;
  return false;
}

bool IsRegister(const std::string& name) {
  if (name.size() >= 4 && name.compare(0, 3, "xmm") == 0) return true;
  static const char* const kRegisters[] = {"eax", "ebx", "ecx", "edx", "esi", "edi", "ebp", "esp", "rax", "rbx",
                                           "rcx", "rdx", "rsi", "rdi", "rbp", "rsp", "ax",  "bx",  "cx",  "dx",
                                           "al",  "ah",  "bl",  "bh",  "cl",  "ch",  "dl",  "dh",  "st"};
  for (const char* r : kRegisters)
    if (name == r) return true;
  return false;
}

// Statements that end a straight run of code: control reaches what follows from elsewhere too,
// or leaves for code that may read anything.
bool EndsStraightRun(const std::string& mnemonic) {
  if (mnemonic.empty()) return false;
  if (mnemonic.back() == ':') return true;
  if (mnemonic[0] == 'j') return true;
  return mnemonic == "call" || mnemonic == "ret" || mnemonic == "loop" || mnemonic.compare(0, 5, "stage") == 0;
}

// The variable and element of a whole store "movaps NAME,xmmN" or "movaps NAME[K],xmmN".
bool WholeStore(const std::string& mnemonic, const std::string& dst, const std::string& src, std::string* name,
                std::string* element) {
  if (mnemonic != "movaps" || src.compare(0, 3, "xmm") != 0 || dst.empty() || !IsNameStart(dst[0])) return false;
  size_t i = 0;
  while (i < dst.size() && IsNameChar(dst[i])) ++i;
  *name = dst.substr(0, i);
  if (i == dst.size()) {
    *element = "0";
    return !IsRegister(*name);
  }
  if (dst[i] != '[' || dst.back() != ']') return false;
  const std::string inside = dst.substr(i + 1, dst.size() - i - 2);
  if (inside.empty()) return false;
  for (char c : inside)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *element = inside;
  return !IsRegister(*name);
}

}  // namespace

std::string ElideOverwrittenStores(std::string code, const std::function<bool(const std::string&)>& eligible) {
  // Where each line begins (each line keeps its ending); the lines are read in place. Texts the
  // translator writes stay below 2 GiB.
  std::vector<uint32_t> starts;
  // Sized once: growing by doubling would hold the list about three times at its peak.
  starts.reserve(static_cast<size_t>(std::count(code.begin(), code.end(), '\n')) + 2);
  for (size_t start = 0; start < code.size();) {
    starts.push_back(static_cast<uint32_t>(start));
    const size_t end = code.find('\n', start);
    start = end == std::string::npos ? code.size() : end + 1;
  }
  const size_t lineCount = starts.size();
  starts.push_back(code.size());
  std::vector<bool> dropped(lineCount, false);
  // The pending whole stores: variable -> element -> line.
  std::unordered_map<std::string, std::map<std::string, size_t>> pending;
  bool common = true;  // outside x86_32 and x86_64 sections
  auto forget = [&pending](const std::string& name) { pending.erase(name); };

  for (size_t n = 0; n < lineCount; ++n) {
    std::string body = code.substr(starts[n], starts[n + 1] - starts[n]);
    const size_t comment = body.find("//");
    if (comment != std::string::npos) body.resize(comment);
    std::vector<std::string> statements;
    for (size_t s = 0; s <= body.size();) {
      size_t e = body.find(';', s);
      if (e == std::string::npos) e = body.size();
      const std::string st = Trim(body.substr(s, e - s));
      if (!st.empty()) statements.push_back(st);
      s = e + 1;
    }
    for (const std::string& st : statements) {
      size_t space = 0;
      while (space < st.size() && !std::isspace(static_cast<unsigned char>(st[space]))) ++space;
      const std::string mnemonic = st.substr(0, space);
      const std::string rest = Trim(st.substr(space));
      if (mnemonic == "x86_32" || mnemonic == "x86_64") {
        common = false;
        continue;
      }
      if (mnemonic == "x86" || mnemonic == "x86_32_64" || mnemonic == "x86_64_32") {
        common = true;
        continue;
      }
      if (EndsStraightRun(mnemonic)) {
        pending.clear();
        continue;
      }
      // The operands: the first one of a plain move is written, not read.
      const size_t comma = rest.find(',');
      const std::string first = Trim(rest.substr(0, comma));
      const std::string others = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
      std::string name, element;
      if (WholeStore(mnemonic, first, Trim(others), &name, &element) && eligible(name)) {
        for (const std::string& read : Names(others)) forget(read);
        std::map<std::string, size_t>& stores = pending[name];
        if (!common) {
          stores.erase(element);
          continue;
        }
        auto it = stores.find(element);
        if (it != stores.end()) dropped[it->second] = true;
        // Only a store standing alone on its line is ever dropped.
        if (statements.size() == 1) stores[element] = n;
        else stores.erase(element);
        continue;
      }
      // A plain move into a variable reads only its other operands (and what indexes the target).
      const bool writesVariable = IsPlainMove(mnemonic) && !first.empty() && IsNameStart(first[0]);
      std::vector<std::string> reads = Names(writesVariable ? others : rest);
      const size_t bracket = first.find('[');
      if (writesVariable && bracket != std::string::npos)
        for (const std::string& r : Names(first.substr(bracket))) reads.push_back(r);
      for (const std::string& read : reads) forget(read);
    }
  }
  // The kept lines move up over the dropped ones.
  size_t kept = 0;
  for (size_t n = 0; n < lineCount; ++n) {
    if (dropped[n]) continue;
    const size_t length = starts[n + 1] - starts[n];
    if (kept != starts[n]) std::memmove(&code[kept], &code[starts[n]], length);
    kept += length;
  }
  code.resize(kept);
  return code;
}
