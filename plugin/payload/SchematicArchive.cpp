/*
 * Moves serialised schematic bytes between a zip container and m_memFile, the in-memory file under
 * the CArchive. When loading, the constructors fetch the container, unscramble it if asked and
 * unpack it before the archive is made, so the archive starts on complete, rewound bytes. When
 * storing, the archive fills m_memFile, and the stream or path gets nothing until Close, which the
 * destructor also calls.
 */
#include "plugin/payload/SchematicArchive.h"

#include <cstring>

#include "platform/base/DebugOutput.h"
#include "plugin/payload/PayloadScramble.h"
#include "plugin/payload/ZipContainer.h"

CSchematicArchive::CSchematicArchive(CMemFile* stream, bool loading, bool scrambled)
    : m_loading(loading), m_scrambled(scrambled), m_stream(stream) {
  if (m_loading) {
    std::vector<uint8_t> bytes;
    if (m_stream) {
      uint64_t position = m_stream->GetPosition();
      uint64_t length = m_stream->GetLength();
      // A stream at or past its end gives no bytes, which then fail as "not a zip archive". With
      // length 100 and position 40, the last 60 bytes are copied, and unscrambling changes only
      // that copy.
      if (position < length) bytes.assign(m_stream->GetData() + position, m_stream->GetData() + length);
    }
    if (m_scrambled) payload::UnscrambleBytes(bytes.data(), bytes.size());
    LoadFromBytes(std::move(bytes));
  }
  m_archive = std::make_unique<CArchive>(&m_memFile, m_loading ? CArchive::load : CArchive::store);
}

CSchematicArchive::CSchematicArchive(const std::string& path, bool loading)
    : m_path(path), m_loading(loading), m_scrambled(false) {
  if (m_loading) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
      m_loadFailed = true;
      m_loadError = "cannot read " + path;
    } else {
      LoadFromBytes(std::move(bytes));
    }
  }
  m_archive = std::make_unique<CArchive>(&m_memFile, m_loading ? CArchive::load : CArchive::store);
}

CSchematicArchive::~CSchematicArchive() {
  try {
    Close();
  } catch (const std::exception& e) {
    DebugOutput(std::string("Schematic container not written: ") + e.what());
  } catch (...) {
  }
}

void CSchematicArchive::LoadFromBytes(std::vector<uint8_t> bytes) {
  payload::ZipReadResult result = payload::ReadFirstZipEntry(
      bytes.data(), bytes.size(), [this](const uint8_t* piece, size_t size) {
        m_memFile.Write(piece, static_cast<unsigned>(size));
      });
  if (!result.ok) {
    // Damaged data never reaches the schematic reader: it sees an empty archive instead.
    m_loadFailed = true;
    m_loadError = result.error;
    // The CRC-32 is compared after the last piece was written, so a failed read can leave a full
    // but wrong image here that has to be dropped.
    m_memFile.SetLength(0);
  }
  m_memFile.SeekToBegin();
}

void CSchematicArchive::Close() {
  if (m_closed) return;
  // Set before the work, so a Close that throws is not run a second time by the destructor.
  m_closed = true;
  if (m_loading) {
    m_archive->Close();
    m_memFile.Close();
    return;
  }
  // Bytes still buffered in the archive must reach m_memFile before the store methods take its
  // contents; otherwise the end of the schematic would be missing.
  m_archive->Flush();
  if (m_stream)
    StoreToStream();
  else if (!m_path.empty())
    StoreToPath();
  m_archive->Close();
  m_memFile.Close();
}

void CSchematicArchive::StoreToStream() {
  std::vector<uint8_t> plain = m_memFile.Detach();
  std::vector<uint8_t> zip;
  // The zip may hold at most one byte less than the plain archive: otherwise the plain form stays.
  bool zipped = !plain.empty() &&
                payload::WriteSingleEntryZip(kEntryName, plain.data(), plain.size(), plain.size() - 1, zip);
  if (zipped) {
    if (m_scrambled) payload::ScrambleBytes(zip.data(), zip.size());
    m_stream->Attach(std::move(zip));
  } else {
    m_stream->Attach(std::move(plain));
  }
  m_stream->SeekToEnd();
}

void CSchematicArchive::StoreToPath() {
  const std::vector<uint8_t>& plain = m_memFile.Bytes();
  std::vector<uint8_t> zip;
  // SIZE_MAX lifts the length limit: unlike the stream form, a file is written as a zip even when
  // that is longer than the plain bytes.
  if (!payload::WriteSingleEntryZip(kEntryName, plain.data(), plain.size(), SIZE_MAX, zip)) {
    DebugOutput("Schematic container: compression failed for " + m_path);
    return;
  }
  CFile file;
  if (!file.Open(m_path, CFile::modeCreate | CFile::modeWrite)) {
    DebugOutput("Schematic container: cannot write " + m_path);
    return;
  }
  file.Write(zip.data(), static_cast<unsigned>(zip.size()));
  file.Close();
}
