#pragma once
// A small RIFF layer: a byte source over a file or a memory copy with 64-bit offsets bounded by
// its size, chunks found by walking forward inside their parent (odd sizes padded with one byte),
// and a writer that creates chunks and fills in their sizes when they are finished.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Four-character chunk ids as they appear in the file ("RIFF" is 'R' 'I' 'F' 'F').
constexpr uint32_t RiffFourCC(const char (&id)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) | static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

// Random-access bytes: a file opened for reading, or bytes held in memory.
class CRiffSource {
 public:
  CRiffSource() = default;
  CRiffSource(const CRiffSource&) = delete;
  CRiffSource& operator=(const CRiffSource&) = delete;
  ~CRiffSource();

  // False when the path is not a regular file that can be read.
  bool OpenFile(const char* path);
  // Reads from a copy of the bytes.
  void OpenMemory(const uint8_t* data, size_t size);
  void Close();
  bool IsOpen() const { return m_file != nullptr || m_inMemory; }
  uint64_t GetSize() const { return m_size; }

  // Reads up to size bytes at offset; answers the count read (short at the end of the source).
  size_t ReadAt(uint64_t offset, void* out, size_t size);

 private:
  std::FILE* m_file = nullptr;
  uint64_t m_filePosition = 0;
  bool m_inMemory = false;
  std::vector<uint8_t> m_bytes;
  uint64_t m_size = 0;
};

// A chunk found in a source: its id, the size its header states, where its body starts, and how
// many body bytes the source really holds (the stated size cut at the end of the source).
struct RiffChunk {
  uint32_t id = 0;
  uint32_t size = 0;
  uint64_t dataOffset = 0;
  uint64_t available = 0;
};

// Walks the chunks from begin (inclusive) to end (exclusive) and finds the first with the id.
// A chunk whose header does not fit before end ends the walk.
bool FindRiffChunk(CRiffSource& source, uint64_t begin, uint64_t end, uint32_t id, RiffChunk* chunk);

// Writes a RIFF file with one form type and chunks directly inside it. Sizes are written when a
// chunk ends and when the file is closed; an odd chunk gets one pad byte.
class CRiffWriter {
 public:
  CRiffWriter() = default;
  CRiffWriter(const CRiffWriter&) = delete;
  CRiffWriter& operator=(const CRiffWriter&) = delete;
  ~CRiffWriter();

  // Creates (or truncates) the file and writes the RIFF header with the form type.
  bool Create(const char* path, uint32_t formType);
  bool IsOpen() const { return m_file != nullptr; }
  // Starts a chunk (header with size 0); a chunk still open is ended first.
  bool BeginChunk(uint32_t id);
  bool Write(const void* data, size_t size);
  // Pads and writes the size of the open chunk.
  bool EndChunk();
  // Bytes written into the open chunk so far.
  uint64_t GetChunkBytes() const { return m_chunkOpen ? m_position - m_chunkStart - 8 : 0; }
  // Ends the open chunk, writes the RIFF size and closes the file; false when anything failed on
  // the way (a write, a seek, or the close itself).
  bool Close();

 private:
  bool PatchSize(uint64_t at, uint64_t size);

  std::FILE* m_file = nullptr;
  uint64_t m_position = 0;
  uint64_t m_chunkStart = 0;
  bool m_chunkOpen = false;
  bool m_failed = false;
};
