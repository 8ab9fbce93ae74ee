#pragma once
// The schematic container: the serialised schematic kept as a zip archive with one deflated
// entry "schematic.clv", either in a caller's memory stream or in a zip file on disk.
// Loading fills an in-memory file from the container at once; storing collects the archive in
// memory and writes the container when the object is closed or destroyed.
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

class CSchematicArchive {
 public:
  static constexpr const char* kEntryName = "schematic.clv";
  static constexpr unsigned kMemoryGrowBytes = 2000000;

  // Stream form. Loading reads the container from the stream's current position to its end;
  // storing replaces the stream's contents when closed (the stream is not owned).
  CSchematicArchive(CMemFile* stream, bool loading, bool scrambled);
  // Path form (never scrambled). Loading reads the zip file at path; storing writes it.
  CSchematicArchive(const std::string& path, bool loading);
  CSchematicArchive(const CSchematicArchive&) = delete;
  CSchematicArchive& operator=(const CSchematicArchive&) = delete;
  ~CSchematicArchive();

  // The archive over the in-memory schematic bytes, loading or storing.
  CArchive& GetArchive() { return *m_archive; }
  // When storing: writes the container now (also done by the destructor). Idempotent.
  void Close();

  bool IsLoading() const { return m_loading; }
  // True when loading found no readable container (not a zip, bad entry, size or CRC-32
  // mismatch); the archive is then empty, so a reader fails at once with end-of-file.
  bool LoadFailed() const { return m_loadFailed; }
  const std::string& LoadError() const { return m_loadError; }
  // Length of the loaded schematic bytes.
  uint64_t GetLoadedLength() const { return m_memFile.GetLength(); }
  // When loading: takes the loaded schematic bytes out, leaving the archive empty (for a reader
  // that is done with the archive and hands the bytes on).
  std::vector<uint8_t> TakeLoadedBytes() { return m_memFile.Detach(); }

 private:
  void LoadFromBytes(std::vector<uint8_t> bytes);
  void StoreToStream();
  void StoreToPath();

  std::string m_path;
  bool m_loading;
  bool m_scrambled;
  bool m_closed = false;
  bool m_loadFailed = false;
  std::string m_loadError;
  CMemFile m_memFile{kMemoryGrowBytes};
  CMemFile* m_stream = nullptr;
  std::unique_ptr<CArchive> m_archive;
};
