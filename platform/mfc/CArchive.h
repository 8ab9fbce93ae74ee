#pragma once
// Little-endian binary archive over a CFile, loading or storing. Reading past the end throws
// CArchiveException(endOfFile); reading from a storing archive throws writeOnly, writing to a
// loading one readOnly. Use fixed-width integer types with it: every overload has a fixed size.
#include <cstdint>
#include <string>

#include "platform/mfc/CFile.h"
#include "platform/mfc/CString.h"

class CArchive {
 public:
  enum Mode : unsigned { store = 0, load = 1, bNoFlushOnDelete = 2 };

  CArchive(CFile* file, unsigned mode);
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
  ~CArchive();

  bool IsLoading() const { return (m_mode & load) != 0; }
  bool IsStoring() const { return !IsLoading(); }
  CFile* GetFile() const { return m_file; }

  // The file-format version of the data being read or written (161 unless a reader sets another).
  int GetFileVersion() const { return m_fileVersion; }
  void SetFileVersion(int version) { m_fileVersion = version; }

  // Raw bytes: Read returns what was available; Write throws when loading.
  unsigned Read(void* buffer, unsigned count);
  void Write(const void* buffer, unsigned count);
  // Reads exactly count bytes or throws CArchiveException(endOfFile).
  void ReadExact(void* buffer, size_t count);

  void Flush();
  void Close();
  void Abort() { m_file = nullptr; }

  uint64_t GetPosition() const { return m_file ? m_file->GetPosition() : 0; }
  uint64_t Seek(int64_t offset, unsigned from) { return m_file->Seek(offset, from); }
  // Bytes between the position and the end of the file (0 when storing).
  uint64_t GetBytesLeft() const;
  // Throws "File corrupted!" when fewer than count * elementSize bytes are left: call before
  // allocating for a count or length read from the archive.
  void CheckAvailable(uint64_t count, uint64_t elementSize = 1) const;

  CArchive& operator<<(bool v);
  CArchive& operator<<(char v) { return WriteRaw(&v, 1); }
  CArchive& operator<<(int8_t v) { return WriteRaw(&v, 1); }
  CArchive& operator<<(uint8_t v) { return WriteRaw(&v, 1); }
  CArchive& operator<<(int16_t v) { return WriteRaw(&v, 2); }
  CArchive& operator<<(uint16_t v) { return WriteRaw(&v, 2); }
  CArchive& operator<<(int32_t v) { return WriteRaw(&v, 4); }
  CArchive& operator<<(uint32_t v) { return WriteRaw(&v, 4); }
  CArchive& operator<<(int64_t v) { return WriteRaw(&v, 8); }
  CArchive& operator<<(uint64_t v) { return WriteRaw(&v, 8); }
  CArchive& operator<<(long long v) { return WriteRaw(&v, 8); }
  CArchive& operator<<(unsigned long long v) { return WriteRaw(&v, 8); }
  CArchive& operator<<(float v) { return WriteRaw(&v, 4); }
  CArchive& operator<<(double v) { return WriteRaw(&v, 8); }
  CArchive& operator<<(const CString& s);
  CArchive& operator<<(const char* s) { return *this << CString(s); }

  CArchive& operator>>(bool& v);
  CArchive& operator>>(char& v) { return ReadRaw(&v, 1); }
  CArchive& operator>>(int8_t& v) { return ReadRaw(&v, 1); }
  CArchive& operator>>(uint8_t& v) { return ReadRaw(&v, 1); }
  CArchive& operator>>(int16_t& v) { return ReadRaw(&v, 2); }
  CArchive& operator>>(uint16_t& v) { return ReadRaw(&v, 2); }
  CArchive& operator>>(int32_t& v) { return ReadRaw(&v, 4); }
  CArchive& operator>>(uint32_t& v) { return ReadRaw(&v, 4); }
  CArchive& operator>>(int64_t& v) { return ReadRaw(&v, 8); }
  CArchive& operator>>(uint64_t& v) { return ReadRaw(&v, 8); }
  CArchive& operator>>(long long& v) { return ReadRaw(&v, 8); }
  CArchive& operator>>(unsigned long long& v) { return ReadRaw(&v, 8); }
  CArchive& operator>>(float& v) { return ReadRaw(&v, 4); }
  CArchive& operator>>(double& v) { return ReadRaw(&v, 8); }
  CArchive& operator>>(CString& s);

  // Element counts: below 0xFFFF as 16 bits, else 0xFFFF and 32 bits.
  void WriteCount(uint32_t count);
  uint32_t ReadCount();

 private:
  CArchive& WriteRaw(const void* p, unsigned n);
  CArchive& ReadRaw(void* p, unsigned n);
  uint64_t ReadStringLength(bool& wide);

  CFile* m_file;
  unsigned m_mode;
  int m_fileVersion = 161;
};
