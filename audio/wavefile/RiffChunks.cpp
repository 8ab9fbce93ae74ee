/*
 * Reads and writes the chunk structure of RIFF files. CRiffSource offers reads at any offset over
 * a file or a copy of memory, and FindRiffChunk walks chunk headers through it. CRiffWriter works
 * forward: Create writes the form header, BeginChunk and Write append, and EndChunk and Close go
 * back to fill in sizes that were unknown at the start. Close is therefore needed for a valid
 * file, and the destructor calls it too.
 */
#include "audio/wavefile/RiffChunks.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// The largest file a RIFF header can describe: its 32-bit size counts everything after the
// first eight bytes.
constexpr uint64_t kMaxRiffFile = 0xFFFFFFFFull + 8;

// Sizes and ids are little-endian whatever the host: the bytes 10 27 00 00 in hex give 10000.
uint32_t RiffLoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void RiffStoreU32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace

// --- CRiffSource ---------------------------------------------------------------------------------

CRiffSource::~CRiffSource() { Close(); }

bool CRiffSource::OpenFile(const char* path) {
  Close();
  if (!path || !*path) return false;
  std::FILE* file = std::fopen(path, "rbe");
  if (!file) return false;
  struct stat st;
  // Only regular files are accepted, because the size taken here bounds every later read.
  if (::fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    return false;
  }
  m_file = file;
  m_filePosition = 0;
  m_size = static_cast<uint64_t>(st.st_size);
  return true;
}

void CRiffSource::OpenMemory(const uint8_t* data, size_t size) {
  Close();
  m_bytes.assign(data, data + size);
  m_inMemory = true;
  m_size = size;
}

void CRiffSource::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_inMemory = false;
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  m_size = 0;
  m_filePosition = 0;
}

size_t CRiffSource::ReadAt(uint64_t offset, void* out, size_t size) {
  // This test also keeps the subtraction below from wrapping. A read that crosses the end is
  // shortened: 8 bytes asked for at offset 96 of 100 give 4.
  if (offset >= m_size || size == 0) return 0;
  if (size > m_size - offset) size = static_cast<size_t>(m_size - offset);
  if (m_inMemory) {
    std::memcpy(out, m_bytes.data() + offset, size);
    return size;
  }
  if (!m_file) return 0;
  // Consecutive reads continue where the last one ended and need no seek.
  if (offset != m_filePosition) {
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    m_filePosition = offset;
  }
  const size_t got = std::fread(out, 1, size, m_file);
  m_filePosition += got;
  return got;
}

// Looks for the first chunk with this id from begin on, which must be the start of a chunk header;
// chunk is left unchanged when none is found.
bool FindRiffChunk(CRiffSource& source, uint64_t begin, uint64_t end, uint32_t id, RiffChunk* chunk) {
  if (end > source.GetSize()) end = source.GetSize();
  uint64_t at = begin;
  while (at < end && end - at >= 8) {
    uint8_t header[8];
    if (source.ReadAt(at, header, 8) != 8) return false;
    const uint32_t size = RiffLoadU32(header + 4);
    const uint64_t body = at + 8;
    if (RiffLoadU32(header) == id) {
      chunk->id = id;
      chunk->size = size;
      chunk->dataOffset = body;
      // A header that promises 1000 bytes with only 600 left before end yields size 1000 and
      // available 600.
      chunk->available = end - body < size ? end - body : size;
      return true;
    }
    // Chunks start at even distances: one at 12 with 5 data bytes is followed by the next at 12 +
    // 8 + 5 + 1 = 26.
    at = body + size + (size & 1u);
  }
  return false;
}

// --- CRiffWriter ---------------------------------------------------------------------------------

CRiffWriter::~CRiffWriter() { Close(); }

bool CRiffWriter::Create(const char* path, uint32_t formType) {
  Close();
  m_failed = false;
  if (!path || !*path) return false;
  m_file = std::fopen(path, "wbe");
  if (!m_file) return false;
  m_position = 0;
  m_chunkOpen = false;
  uint8_t header[12];
  RiffStoreU32(header, RiffFourCC("RIFF"));
  // The zero is a placeholder that Close overwrites.
  RiffStoreU32(header + 4, 0);
  RiffStoreU32(header + 8, formType);
  if (!Write(header, sizeof header)) {
    Close();
    return false;
  }
  return true;
}

bool CRiffWriter::BeginChunk(uint32_t id) {
  if (!m_file) return false;
  // Chunks do not nest here, so an open one is finished first.
  if (m_chunkOpen && !EndChunk()) return false;
  const uint64_t start = m_position;
  uint8_t header[8];
  RiffStoreU32(header, id);
  RiffStoreU32(header + 4, 0);
  if (!Write(header, sizeof header)) return false;
  m_chunkStart = start;
  m_chunkOpen = true;
  return true;
}

bool CRiffWriter::Write(const void* data, size_t size) {
  if (!m_file || m_failed) return false;
  // One byte is kept free for the pad of an odd chunk.
  if (size > kMaxRiffFile - 1 - m_position) return false;
  // A short write marks the file as failed for good, whereas the size refusal above writes nothing
  // and leaves the file usable.
  if (size && std::fwrite(data, 1, size, m_file) != size) {
    m_failed = true;
    return false;
  }
  m_position += size;
  return true;
}

bool CRiffWriter::PatchSize(uint64_t at, uint64_t size) {
  uint8_t bytes[4];
  RiffStoreU32(bytes, static_cast<uint32_t>(size));
  // The last seek returns to the end of the data, where the next Write has to append.
  if (fseeko(m_file, static_cast<off_t>(at), SEEK_SET) != 0 || std::fwrite(bytes, 1, 4, m_file) != 4 ||
      fseeko(m_file, static_cast<off_t>(m_position), SEEK_SET) != 0) {
    m_failed = true;
    return false;
  }
  return true;
}

bool CRiffWriter::EndChunk() {
  if (!m_file || !m_chunkOpen) return false;
  m_chunkOpen = false;
  // The pad byte is not counted: a chunk begun at 12 and ending at 25 stores size 5, then the file
  // grows to 26.
  const uint64_t size = m_position - m_chunkStart - 8;
  if ((size & 1u) != 0) {
    const uint8_t pad = 0;
    if (!Write(&pad, 1)) return false;
  }
  return PatchSize(m_chunkStart + 4, size);
}

bool CRiffWriter::Close() {
  if (!m_file) return false;
  bool ok = !m_failed;
  if (m_chunkOpen) ok = EndChunk() && ok;
  // The RIFF size is patched last because closing the chunk may add a pad; a 26-byte file stores
  // 18. Each step stands before "&& ok" so that it runs even after an earlier failure.
  ok = PatchSize(4, m_position - 8) && ok;
  ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  m_chunkOpen = false;
  return ok && !m_failed;
}
