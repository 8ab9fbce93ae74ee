/*
 * Reads the payload back from the end of a file. ParseDirectory finds the magic and count, walks
 * the directory backwards and checks its ranges before the items are used. ReadDirectory and
 * ReadItemBytes give access to the directory and the raw bytes, while the constructor also
 * unscrambles schematics into memory files and loads the embedded libraries. A file that cannot be
 * opened or has no payload yields an empty reader; a damaged payload throws. The library handles
 * belong to the reader, and its destructor frees them.
 */
#include "plugin/payload/PluginPayloadReader.h"

#include <cstring>

#include "platform/mfc/Exceptions.h"
#include "plugin/payload/PayloadScramble.h"

namespace {

// The bytes are joined as unsigned values, since shifting a high byte into the sign bit of a
// signed integer is best avoided.
int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Reads count bytes at an absolute position; the caller has checked the range.
void ReadAt(CFile& file, uint64_t position, void* buffer, size_t count) {
  file.Seek(static_cast<int64_t>(position), CFile::begin);
  if (count && file.Read(buffer, static_cast<unsigned>(count)) != count) ThrowFileCorrupted();
}

int32_t ReadInt32At(CFile& file, uint64_t position) {
  uint8_t b[4];
  ReadAt(file, position, b, 4);
  return Int32At(b);
}

// The directory in file order; the file is open. Throws "File corrupted!" on any violation.
std::vector<PayloadItem> ParseDirectory(CFile& file) {
  std::vector<PayloadItem> items;
  const uint64_t length = file.GetLength();
  // Too short for a count and magic, or ending in other bytes: this is a file without a payload,
  // not a corrupted one, so the result is an empty list.
  if (length < 8) return items;
  char magic[4];
  ReadAt(file, length - 4, magic, 4);
  if (std::memcmp(magic, kPayloadMagic, 4) != 0) return items;
  int32_t count = ReadInt32At(file, length - 8);
  if (count == 0) return items;
  // Each entry takes at least 12 bytes, so a count the file cannot hold is rejected at once.
  if (count < 0 || count > CPluginPayloadReader::kMaxItemCount || uint64_t(count) * 12 > length - 8)
    ThrowFileCorrupted();

  uint64_t d = 8;  // distance of the next field from the end of the file
  // Moves back over one field and returns its file position. The check against the length comes
  // before the subtraction, which would otherwise wrap around.
  auto step = [&](uint64_t bytes) {
    d += bytes;
    if (d > length) ThrowFileCorrupted();
    return length - d;
  };
  items.resize(static_cast<size_t>(count));
  // Fields are met in reverse: name length, name, size, offset. In a 1037-byte file whose only
  // entry is named "mod.twq", they are found at 1025, 1018, 1014 and 1010. Filling the list from
  // its last element restores file order.
  for (int32_t k = count - 1; k >= 0; --k) {
    PayloadItem& item = items[static_cast<size_t>(k)];
    int32_t nameLength = ReadInt32At(file, step(4));
    if (nameLength < 0) ThrowFileCorrupted();
    // This step also proves that the name fits in the file, so a huge length throws before memory
    // is reserved for it.
    uint64_t namePosition = step(static_cast<uint64_t>(nameLength));
    std::string name(static_cast<size_t>(nameLength), '\0');
    ReadAt(file, namePosition, name.data(), name.size());
    name.resize(std::strlen(name.c_str()));  // a name ends early at a zero byte
    item.name = CString(name);
    item.size = ReadInt32At(file, step(4));
    item.offset = ReadInt32At(file, step(4));
  }
  // The start of the directory is known only after the whole walk, so the item ranges are checked
  // in a second pass. An item may end exactly there: offset 1000 and size 10 fit a directory at
  // 1010.
  const uint64_t directoryStart = length - d;
  for (const PayloadItem& item : items)
    if (item.offset < 0 || item.size < 0 || uint64_t(item.offset) + uint64_t(item.size) > directoryStart)
      ThrowFileCorrupted();
  return items;
}

}  // namespace

// The comparison is case-sensitive, so "X.DLL" does not end with ".dll".
bool PayloadNameEndsWith(const CString& name, const char* ending) {
  const std::string& s = name.str();
  size_t n = std::strlen(ending);
  return s.size() >= n && s.compare(s.size() - n, n, ending) == 0;
}

std::vector<PayloadItem> CPluginPayloadReader::ReadDirectory(const std::string& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return {};
  return ParseDirectory(file);
}

std::vector<uint8_t> CPluginPayloadReader::ReadItemBytes(const std::string& path, const PayloadItem& item) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) ThrowFileCorrupted();
  // The range is checked again because the entry comes from the caller and the file is opened
  // anew. The bytes are returned as stored, so those of a stream item are still scrambled.
  if (item.offset < 0 || item.size < 0 || uint64_t(item.offset) + uint64_t(item.size) > file.GetLength())
    ThrowFileCorrupted();
  std::vector<uint8_t> bytes(static_cast<size_t>(item.size));
  ReadAt(file, static_cast<uint64_t>(item.offset), bytes.data(), bytes.size());
  return bytes;
}

CPluginPayloadReader::CPluginPayloadReader(const CString& path) {
  CFile file;
  if (!file.Open(path.str(), CFile::modeRead | CFile::shareDenyNone)) return;
  std::vector<PayloadItem> items = ParseDirectory(file);
  try {
    ReadItems(file, items);
  } catch (...) {
    // The destructor does not run when a constructor throws, so libraries loaded before the
    // failure are freed here.
    FreeEmbeddedDlls(m_dlls);
    throw;
  }
}

void CPluginPayloadReader::ReadItems(CFile& file, const std::vector<PayloadItem>& items) {
  std::vector<uint8_t> bytes;
  // Items are taken from last to first, which puts the schematic streams in reverse directory
  // order. Of several libraries with the same name, the one nearest the front of the directory is
  // handled last and stays.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const PayloadItem& item = *it;
    if (PayloadNameEndsWith(item.name, ".inf")) continue;
    bool schematic = PayloadNameEndsWith(item.name, ".twq");
    bool library = PayloadNameEndsWith(item.name, ".dll") || PayloadNameEndsWith(item.name, ".so");
    if (!schematic && !library) continue;
    if (schematic) {
      if (item.size == 0) continue;
      // Read and unscrambled in the buffer that the memory file then takes over: one copy of the
      // item in memory, however large it is.
      std::vector<uint8_t> stream(static_cast<size_t>(item.size));
      ReadAt(file, static_cast<uint64_t>(item.offset), stream.data(), stream.size());
      payload::UnscrambleBytes(stream.data(), stream.size());
      auto memFile = std::make_unique<CMemFile>(1024u);
      memFile->Attach(std::move(stream));
      m_streams.push_back(std::move(memFile));
    } else {
      bytes.resize(static_cast<size_t>(item.size));
      ReadAt(file, static_cast<uint64_t>(item.offset), bytes.data(), bytes.size());
      HMEMORYDLL module = CMemoryDll::Load(bytes.data(), bytes.size());
      if (module)
        m_dllFailures.erase(item.name);
      else
        m_dllFailures[item.name] = EmbeddedDllFailure{CMemoryDll::GetLastError(), CMemoryDll::GetLastErrorText()};
      auto found = m_dlls.find(item.name);
      if (found != m_dlls.end()) {
        CMemoryDll::Free(found->second);  // replaced: nothing else can reach it
        found->second = module;
      } else {
        m_dlls.emplace(item.name, module);
      }
    }
  }
}

CPluginPayloadReader::~CPluginPayloadReader() { FreeEmbeddedDlls(m_dlls); }

void FreeEmbeddedDlls(EmbeddedDllMap& dlls) {
  for (auto& entry : dlls) CMemoryDll::Free(entry.second);
  // Clearing the map drops the freed handles, so a second call has nothing left to free.
  dlls.clear();
}
