#pragma once
// Reader of the payload appended to a plug-in library (see PluginPayload.h), from the end of the
// file. Every name length, size and offset is checked against the file: the directory must lie
// inside the file and every item before the directory. A violation throws CTextException
// "File corrupted!"; a file without the magic or with no items gives empty results.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CFile.h"
#include "platform/mfc/CString.h"
#include "platform/base/MemoryDll.h"
#include "plugin/payload/PluginPayload.h"

// Library items by their full item name; a null handle marks a library that could not be loaded.
using EmbeddedDllMap = std::map<CString, HMEMORYDLL>;
// Unloads every library of the map and empties it.
void FreeEmbeddedDlls(EmbeddedDllMap& dlls);

// Why a library item of the payload could not be loaded: the loader's reason code and text.
struct EmbeddedDllFailure {
  uint32_t code = 0;
  std::string text;
};

class CPluginPayloadReader {
 public:
  // The largest item count a directory may declare.
  static constexpr int32_t kMaxItemCount = 268435455;

  // Reads the payload of the file at path. Items are handled last first: ".twq" items are
  // unscrambled into memory files (empty ones give none), ".dll" and ".so" items are loaded
  // from memory (the loader tells ELF images from refused PE images by their magic), ".inf"
  // and all other items are skipped.
  explicit CPluginPayloadReader(const CString& path);
  CPluginPayloadReader(const CPluginPayloadReader&) = delete;
  CPluginPayloadReader& operator=(const CPluginPayloadReader&) = delete;
  // Frees streams and libraries that were not taken.
  ~CPluginPayloadReader();

  // The schematic streams, in the order read (last directory item first), each rewound.
  std::vector<std::unique_ptr<CMemFile>> TakeStreams() { return std::move(m_streams); }
  // The libraries pass to the caller, who frees them (FreeEmbeddedDlls); the reader keeps none.
  EmbeddedDllMap TakeDllMap() {
    EmbeddedDllMap taken;
    taken.swap(m_dlls);
    return taken;
  }
  size_t GetStreamCount() const { return m_streams.size(); }
  const EmbeddedDllMap& GetDllMap() const { return m_dlls; }
  // The library items that have a null handle in the map, with the reason each failed.
  const std::map<CString, EmbeddedDllFailure>& GetDllFailures() const { return m_dllFailures; }

  // The directory alone, in file order (offsets and sizes checked as above). Empty when the file
  // cannot be opened, lacks the magic or declares no items.
  static std::vector<PayloadItem> ReadDirectory(const std::string& path);
  // The raw bytes of one item as stored (still scrambled for stream items).
  static std::vector<uint8_t> ReadItemBytes(const std::string& path, const PayloadItem& item);

 private:
  void ReadItems(CFile& file, const std::vector<PayloadItem>& items);

  std::vector<std::unique_ptr<CMemFile>> m_streams;
  EmbeddedDllMap m_dlls;
  std::map<CString, EmbeddedDllFailure> m_dllFailures;
};

// The last four characters of an item name, which tell its kind.
bool PayloadNameEndsWith(const CString& name, const char* ending);
