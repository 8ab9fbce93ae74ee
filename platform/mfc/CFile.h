#pragma once
// Files: CFile over a real file, CMemFile over growable memory. Both throw CFileException on I/O
// failures; Read returns fewer bytes at the end of the data.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/mfc/Exceptions.h"

class CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
    shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020, shareDenyRead = 0x0030, shareDenyNone = 0x0040,
    modeNoInherit = 0x0080, modeCreate = 0x1000, modeNoTruncate = 0x2000, typeText = 0x4000, typeBinary = 0x8000,
  };
  enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };

  CFile() = default;
  // Opens or throws CFileException.
  CFile(const std::string& path, unsigned flags);
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();

  // Share flags are accepted and have no effect on this platform.
  virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
  virtual unsigned Read(void* buffer, unsigned count);
  virtual void Write(const void* buffer, unsigned count);
  virtual uint64_t Seek(int64_t offset, unsigned from);
  virtual uint64_t GetLength() const;
  virtual void SetLength(uint64_t length);
  virtual uint64_t GetPosition() const;
  virtual void Flush();
  virtual void Close();
  virtual bool IsOpen() const { return m_file != nullptr; }

  void SeekToBegin() { Seek(0, begin); }
  uint64_t SeekToEnd() { return Seek(0, end); }
  const std::string& GetFilePath() const { return m_path; }

 private:
  std::FILE* m_file = nullptr;
  std::string m_path;
};

class CMemFile : public CFile {
 public:
  explicit CMemFile(unsigned growBytes = 1024);
  // A memory file holding a copy of the given bytes, positioned at 0.
  CMemFile(const void* data, size_t size);

  bool Open(const std::string&, unsigned, CFileException* = nullptr) override { return false; }
  unsigned Read(void* buffer, unsigned count) override;
  void Write(const void* buffer, unsigned count) override;
  uint64_t Seek(int64_t offset, unsigned from) override;
  uint64_t GetLength() const override { return m_data.size(); }
  void SetLength(uint64_t length) override;
  uint64_t GetPosition() const override { return m_position; }
  void Flush() override {}
  void Close() override { m_data.clear(); m_position = 0; }
  bool IsOpen() const override { return true; }

  const uint8_t* GetData() const { return m_data.data(); }
  uint8_t* GetData() { return m_data.data(); }
  const std::vector<uint8_t>& Bytes() const { return m_data; }
  // Replaces the contents (position back to 0) / takes them out, leaving the file empty.
  void Attach(std::vector<uint8_t> data);
  std::vector<uint8_t> Detach();

 private:
  std::vector<uint8_t> m_data;
  uint64_t m_position = 0;
};

// Reads a whole file into memory; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
