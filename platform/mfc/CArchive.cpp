/*
 * Moves values between memory and a CFile as raw bytes, with the direction fixed by the mode.
 * Fixed-size values pass through WriteRaw or ReadRaw, the latter built on ReadExact so that a
 * short read throws. Strings and counts start with a small length field that escapes to wider
 * ones, and reader and writer must agree on those escapes. String lengths are checked against the
 * bytes left before memory is allocated.
 */
#include "platform/mfc/CArchive.h"

#include <vector>

// Floating-point values are stored as their memory bytes, so other sizes would change the file
// format.
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "archive sizes");

CArchive::CArchive(CFile* file, unsigned mode) : m_file(file), m_mode(mode) {}

CArchive::~CArchive() {
  if (m_file && IsStoring() && !(m_mode & bNoFlushOnDelete)) {
    try {
      m_file->Flush();
    } catch (...) {
      // A destructor must not throw; Close() reports flush errors.
    }
  }
}

// May return fewer bytes than asked for; ReadExact is the variant that treats this as an error.
unsigned CArchive::Read(void* buffer, unsigned count) {
  if (!IsLoading()) throw CArchiveException(CArchiveException::writeOnly);
  return m_file->Read(buffer, count);
}

void CArchive::Write(const void* buffer, unsigned count) {
  if (IsLoading()) throw CArchiveException(CArchiveException::readOnly);
  m_file->Write(buffer, count);
}

void CArchive::ReadExact(void* buffer, size_t count) {
  if (!IsLoading()) throw CArchiveException(CArchiveException::writeOnly);
  char* p = static_cast<char*>(buffer);
  while (count > 0) {
    // The file takes an unsigned count, so larger requests are split into pieces of at most 1 GiB.
    unsigned chunk = count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(count);
    unsigned got = m_file->Read(p, chunk);
    if (got != chunk) throw CArchiveException(CArchiveException::endOfFile);
    p += got;
    count -= got;
  }
}

void CArchive::Flush() {
  if (m_file && IsStoring()) m_file->Flush();
}

void CArchive::Close() {
  Flush();
  // Only detaches the file without closing it; the destructor then has nothing to flush.
  m_file = nullptr;
}

uint64_t CArchive::GetBytesLeft() const {
  if (!m_file || IsStoring()) return 0;
  uint64_t length = m_file->GetLength();
  uint64_t position = m_file->GetPosition();
  // A position past the end gives 0 instead of wrapping to a huge unsigned number.
  return position < length ? length - position : 0;
}

void CArchive::CheckAvailable(uint64_t count, uint64_t elementSize) const {
  uint64_t left = GetBytesLeft();
  // Dividing avoids the overflow that count * elementSize could cause. With 10 bytes left and
  // 4-byte elements, 10 / 4 = 2, so a count of 3 is refused.
  if (elementSize != 0 && count > left / elementSize) ThrowFileCorrupted();
}

CArchive& CArchive::WriteRaw(const void* p, unsigned n) {
  Write(p, n);
  return *this;
}

CArchive& CArchive::ReadRaw(void* p, unsigned n) {
  ReadExact(p, n);
  return *this;
}

CArchive& CArchive::operator<<(bool v) {
  uint8_t b = v ? 1 : 0;
  return WriteRaw(&b, 1);
}

CArchive& CArchive::operator>>(bool& v) {
  uint8_t b = 0;
  ReadRaw(&b, 1);
  v = b != 0;
  return *this;
}

CArchive& CArchive::operator<<(const CString& s) {
  uint64_t n = static_cast<uint64_t>(s.GetLength());
  // Length 254 takes one byte; 300 is written as 0xFF and then 300 in 16 bits. The 16-bit form
  // stops below 0xFFFE because the reader takes that value as the wide-string marker.
  if (n < 0xFF) {
    *this << static_cast<uint8_t>(n);
  } else if (n < 0xFFFE) {
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(n);
  } else {
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(n);
  }
  return WriteRaw(s.GetString(), static_cast<unsigned>(n));
}

uint64_t CArchive::ReadStringLength(bool& wide) {
  uint8_t b = 0;
  *this >> b;
  if (b < 0xFF) return b;
  uint16_t w = 0;
  *this >> w;
  if (w == 0xFFFE) {
    // Wide-string marker: the length follows again in the same form.
    wide = true;
    return ReadStringLength(wide);
  }
  if (w < 0xFFFF) return w;
  uint32_t d = 0;
  *this >> d;
  // All ones in 32 bits announces a 64-bit length, a form that operator<< does not write.
  if (d < 0xFFFFFFFFu) return d;
  uint64_t q = 0;
  *this >> q;
  return q;
}

CArchive& CArchive::operator>>(CString& s) {
  bool wide = false;
  uint64_t n = ReadStringLength(wide);
  uint64_t bytes = wide ? n * 2 : n;
  // The doubling above may have wrapped, but it is unsigned and unused until this check has
  // passed.
  if (wide && n > (UINT64_MAX >> 1)) throw CArchiveException(CArchiveException::endOfFile);
  if (bytes > GetBytesLeft()) throw CArchiveException(CArchiveException::endOfFile);
  std::string raw(bytes, '\0');
  ReadExact(raw.data(), bytes);
  if (!wide) {
    s = CString(std::move(raw));
    return *this;
  }
  // A wide string (never written by this build): UTF-16 to UTF-8, then to the ANSI code page.
  std::string utf8;
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t cp = static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n) {
      uint32_t lo = static_cast<uint8_t>(raw[2 * i + 2]) | (static_cast<uint8_t>(raw[2 * i + 3]) << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step of i skips the second half, so the pair yields a single '?'.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (cp < 0x80) {
      utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Three-byte UTF-8: 0x20AC becomes E2 82 AC.
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += '?';
    }
  }
  s = CString(Utf8ToCp1252(utf8));
  return *this;
}

void CArchive::WriteCount(uint32_t count) {
  // 0xFFFF itself must take the long form, since ReadCount treats it as the escape.
  if (count < 0xFFFF) {
    *this << static_cast<uint16_t>(count);
  } else {
    *this << static_cast<uint16_t>(0xFFFF) << count;
  }
}

uint32_t CArchive::ReadCount() {
  uint16_t w = 0;
  *this >> w;
  if (w != 0xFFFF) return w;
  uint32_t d = 0;
  *this >> d;
  return d;
}
