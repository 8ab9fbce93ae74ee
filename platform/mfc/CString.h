#pragma once
// ANSI (Windows-1252) text in a byte string, with the operations of the platform's string class
// that the system uses. Conversion to UTF-8 happens only at the edges (Cp1252ToUtf8 / Utf8ToCp1252).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CString {
 public:
  CString() = default;
  CString(const char* s) : m_s(s ? s : "") {}
  CString(const char* s, int length) : m_s(s ? std::string(s, length > 0 ? length : 0) : std::string()) {}
  CString(const std::string& s) : m_s(s) {}
  CString(std::string&& s) : m_s(std::move(s)) {}
  CString(std::string_view s) : m_s(s) {}
  CString(char ch, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, ch) {}

  // Access
  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
  void SetAt(int i, char ch) { m_s.at(static_cast<size_t>(i)) = ch; }
  char operator[](int i) const { return GetAt(i); }
  operator const char*() const { return m_s.c_str(); }
  const char* GetString() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }
  std::string& str() { return m_s; }

  // Writable buffer of at least minLength characters; ReleaseBuffer(-1) cuts at the first zero.
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // Concatenation and comparison
  CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
  CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
  CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
  CString& operator+=(char ch) { m_s += ch; return *this; }
  void Append(const char* s, int length) { if (s && length > 0) m_s.append(s, length); }
  void AppendChar(char ch) { m_s += ch; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? std::string(a) : std::string()) + b.m_s); }
  friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
  friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_s); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
  friend bool operator==(const char* a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
  // Byte-wise comparison: <0, 0, >0. CompareNoCase folds ASCII letters only.
  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;

  // Extraction
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;
  // Next token after position start, skipping leading delimiters; start becomes -1 at the end.
  CString Tokenize(const char* delimiters, int& start) const;

  // Searching: -1 when not found.
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* set) const;

  // Changing in place
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* set);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* set);
  int Replace(char oldCh, char newCh);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);
  void Truncate(int length);

  // printf-style formatting with C-locale numbers, whatever locale the host has set.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::string m_s;
};

// Windows-1252 <-> UTF-8 at the edges (drawing text, file names, Ruby strings).
std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold become '?'; invalid UTF-8 bytes are taken as Windows-1252.
std::string Utf8ToCp1252(std::string_view text);

// vsnprintf into a std::string in the C locale.
std::string FormatCLocaleV(const char* format, va_list args);
std::string FormatCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));
// strtod/strtol in the C locale.
double ParseDoubleCLocale(const char* text, char** end = nullptr);
// atoi-style parse (leading white space, optional sign, digits) that saturates at the type's
// limits instead of overflowing; 0 when there are no digits.
int32_t ParseInt32Saturated(const char* text);
int64_t ParseInt64Saturated(const char* text);

struct CStringHash {
  size_t operator()(const CString& s) const { return std::hash<std::string>()(s.str()); }
};
