// The toolbox's recent file and tag files.
#include "editor/toolbox/ToolboxFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

#include "catalogue/PrimitiveSymbol.h"
#include "editor/modulefile/Module.h"
#include "editor/modulefile/ReplaceFile.h"
#include "editor/toolbox/ToolboxItem.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"

CString GetToolboxRecentFilePath() { return JoinPath(GetAppDataFolder(), "recent.dat"); }

CString GetToolboxTagFolder() { return JoinPath(GetAppDataFolder(), "Tags"); }

CString GetToolboxTagFileName(const CString& tag) {
  static const CString kExtension(".tag");
  CString name = MakeValidFileName(tag + kExtension);
  // The finished name is cut, not the tag, so the extension that ListToolboxTagFiles looks for
  // survives. Where NAME_MAX is 255, a name of 304 becomes its first 251 characters plus ".tag".
  if (name.GetLength() > NAME_MAX) name = name.Left(NAME_MAX - kExtension.GetLength()) + kExtension;
  return name;
}

int FindToolboxItemByTypeId(const std::vector<CGOToolboxItem*>& catalogue, int typeId) {
  for (size_t k = 0; k < catalogue.size(); ++k)
    if (catalogue[k]->IsPrimitiveItem() && catalogue[k]->GetTypeId() == typeId) return static_cast<int>(k);
  return -1;
}

int FindToolboxModuleItemByPath(const std::vector<CGOToolboxItem*>& catalogue, const CString& path) {
  CString wanted = path;
  wanted.MakeLower();
  for (size_t k = 0; k < catalogue.size(); ++k) {
    CModule* module = catalogue[k]->GetModule();
    if (!module) continue;
    CString held = module->GetPath();
    // MakeLower changes held in place, which is a copy, so the module keeps its own spelling of
    // the path.
    if (held.MakeLower() == wanted) return static_cast<int>(k);
  }
  return -1;
}

// --- Recent file -------------------------------------------------------------------------------

std::vector<uint8_t> BuildToolboxRecentFile(const std::vector<CGOToolboxItem*>& catalogue,
                                            const std::vector<CGOToolboxItem*>& recent) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  // The version is an int16_t and takes two bytes, which is what ParseToolboxRecentFile reads
  // first.
  ar << kToolboxFileVersion;
  for (CGOToolboxItem* item : recent) {
    int index = -1;
    // A module without a file has nothing that names it on disk.
    if (CModule* module = item->GetModule()) {
      // Without this test an empty path would match the first catalogue module that has no path
      // either.
      if (!module->GetPath().IsEmpty()) index = FindToolboxModuleItemByPath(catalogue, module->GetPath());
    } else if (item->IsPrimitiveItem()) {
      index = FindToolboxItemByTypeId(catalogue, item->GetTypeId());
    }
    if (index < 0) continue;
    const CGOToolboxItem* found = catalogue[index];
    // A record is index, kind, then a path or a type id. Type 7 at index 3 is written as three
    // 32-bit numbers 3, 1, 7, twelve bytes in all.
    ar << static_cast<int32_t>(index);
    if (CModule* module = found->GetModule())
      ar << static_cast<int32_t>(0) << module->GetPath();
    else if (found->IsPrimitiveItem())
      ar << static_cast<int32_t>(1) << static_cast<int32_t>(static_cast<int16_t>(found->GetTypeId()));
  }
  // Indexes written above are never negative, so -1 can end the list without being taken for a
  // record.
  ar << static_cast<int32_t>(-1);
  // Closing flushes what the archive still buffers; the bytes must not be taken before that.
  ar.Close();
  return file.Bytes();
}

bool ReadToolboxFile(const CString& path, std::vector<uint8_t>& bytes) {
  constexpr size_t kLimit = 16u << 20;
  bytes.clear();
  FILE* file = std::fopen(path.GetString(), "rb");
  if (!file) return false;
  uint8_t chunk[4096];
  size_t got;
  bool ok = true;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // Tested before the chunk is added, so exactly 16 MB still passes. On failure bytes may hold
    // the part read so far, so callers must go by the result.
    if (bytes.size() + got > kLimit) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  return ok;
}

namespace {

// Reads little-endian numbers and archive strings, each checked against the bytes left.
class ToolboxFileReader {
 public:
  explicit ToolboxFileReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  bool Read(void* out, size_t size) {
    // m_at never passes the size, so the subtraction cannot wrap, whereas m_at + size could. A
    // failed read leaves the position where it was.
    if (m_bytes.size() - m_at < size) return false;
    std::memcpy(out, m_bytes.data() + m_at, size);
    m_at += size;
    return true;
  }
  bool ReadString(CString& text) {
    uint8_t short_length = 0;
    if (!Read(&short_length, 1)) return false;
    uint32_t length = short_length;
    // Lengths up to 254 fit the first byte. 0xFF announces a 16-bit length, and 0xFFFF in that
    // announces a 32-bit one. A string of 300 bytes thus starts FF 2C 01.
    if (short_length == 0xFF) {
      uint16_t middle = 0;
      if (!Read(&middle, 2) || middle == 0xFFFE) return false;  // wide strings are refused
      length = middle;
      if (middle == 0xFFFF && !Read(&length, 4)) return false;
    }
    // Checking before the string is built means a damaged length cannot cause a huge allocation or
    // a read past the end.
    if (m_bytes.size() - m_at < length) return false;
    text = CString(reinterpret_cast<const char*>(m_bytes.data() + m_at), static_cast<int>(length));
    m_at += length;
    return true;
  }
  bool AtEnd() const { return m_at == m_bytes.size(); }

 private:
  // Held by reference, so the byte vector must outlive the reader and stay unchanged meanwhile.
  const std::vector<uint8_t>& m_bytes;
  size_t m_at = 0;
};

}  // namespace

bool ParseToolboxRecentFile(const std::vector<uint8_t>& bytes, std::vector<SToolboxRecentRecord>& records) {
  records.clear();
  ToolboxFileReader reader(bytes);
  int16_t version = 0;
  if (!reader.Read(&version, 2) || version != kToolboxFileVersion) return false;
  // Records gather in a local list and are handed over at the very end, so each early return
  // leaves the caller's list empty.
  std::vector<SToolboxRecentRecord> read;
  for (;;) {
    SToolboxRecentRecord record;
    if (!reader.Read(&record.m_index, 4)) return false;
    if (record.m_index == -1) break;
    // Only the sign of the index can be judged here; whether it lies within the present catalogue
    // is for the caller to check.
    if (record.m_index < 0 || !reader.Read(&record.m_kind, 4)) return false;
    if (record.m_kind == 0) {
      if (!reader.ReadString(record.m_path)) return false;
    } else if (record.m_kind == 1) {
      if (!reader.Read(&record.m_typeId, 4)) return false;
    } else {
      // An unknown kind has a payload of unknown length, so the reader could not find the next
      // record.
      return false;
    }
    read.push_back(record);
  }
  if (!reader.AtEnd()) return false;
  records = std::move(read);
  return true;
}

// --- Tag files ---------------------------------------------------------------------------------

namespace {

struct ToolboxTagLess {
  bool operator()(const CString& a, const CString& b) const { return a.Compare(b.GetString()) < 0; }
};

// The ".tag" files in the tag folder (regular files only), full paths.
std::vector<CString> ListToolboxTagFiles(const CString& folder) {
  std::vector<CString> paths;
  if (folder.IsEmpty()) return paths;
  DIR* dir = opendir(folder.GetString());
  if (!dir) return paths;
  while (dirent* entry = readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    // The length test keeps the pointer inside the name. The match is case-sensitive, so "A.TAG"
    // is not listed and therefore never deleted as stale.
    if (length < 4 || std::strcmp(entry->d_name + length - 4, ".tag") != 0) continue;
    const CString path = JoinPath(folder, entry->d_name);
    struct stat info;
    if (stat(path.GetString(), &info) == 0 && S_ISREG(info.st_mode)) paths.push_back(path);
  }
  closedir(dir);
  std::sort(paths.begin(), paths.end(), ToolboxTagLess());
  return paths;
}

}  // namespace

std::vector<CString> CollectToolboxTags(const std::vector<CGOToolboxItem*>& items) {
  std::set<CString, ToolboxTagLess> tags;
  for (CGOToolboxItem* item : items)
    if (CModule* module = item->GetModule())
      for (const CString& tag : module->Tags())
        if (!tag.IsEmpty()) tags.insert(tag);
  // Primitive tags come from the symbol table, not from items, so a type counts even if no item
  // for it was passed in. BuildToolboxTagFile walks the same slots.
  for (int id = 0; id < kPrimitiveTypeSlots; ++id)
    if (CPrimitiveSymbol* symbol = GetPrimitiveSymbol(id))
      for (const CString& tag : symbol->m_tags)
        if (!tag.IsEmpty()) tags.insert(tag);
  return std::vector<CString>(tags.begin(), tags.end());
}

std::vector<uint8_t> BuildToolboxTagFile(const CString& tag, const std::vector<CGOToolboxItem*>& items) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar << kToolboxFileVersion;
  // Each entry starts with a marker byte: 2 for a string, 1 for a 16-bit type id, 0 for the end.
  // The tag itself shares marker 2 with the paths and is told apart by its "tag:" prefix.
  ar << static_cast<uint8_t>(2) << (CString("tag:") + tag);
  for (CGOToolboxItem* item : items) {
    CModule* module = item->GetModule();
    if (!module) continue;
    const std::vector<CString>& tags = module->Tags();
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) ar << static_cast<uint8_t>(2) << module->GetPath();
  }
  for (int id = 0; id < kPrimitiveTypeSlots; ++id) {
    CPrimitiveSymbol* symbol = GetPrimitiveSymbol(id);
    if (symbol && std::find(symbol->m_tags.begin(), symbol->m_tags.end(), tag) != symbol->m_tags.end())
      ar << static_cast<uint8_t>(1) << static_cast<uint16_t>(id);
  }
  ar << static_cast<uint8_t>(0);
  ar.Close();
  return file.Bytes();
}

bool SaveToolboxTagFiles(const std::vector<CGOToolboxItem*>& items) {
  const CString folder = GetToolboxTagFolder();
  if (folder.IsEmpty()) return false;
  // Starts as every tag file present; each tag still in use strikes its file off and the rest are
  // deleted. With tags Bass and Lead and files Bass.tag and Old.tag, only Old.tag goes.
  std::vector<CString> stale = ListToolboxTagFiles(folder);
  bool allWritten = true;
  for (const CString& tag : CollectToolboxTags(items)) {
    const CString path = JoinPath(folder, GetToolboxTagFileName(tag));
    // Case is ignored because on a file system that does the same, "bass.tag" and "Bass.tag" are
    // one file, and deleting the old spelling would remove the file just written.
    stale.erase(std::remove_if(stale.begin(), stale.end(),
                               [&](const CString& old) { return old.CompareNoCase(path.GetString()) == 0; }),
                stale.end());
    // Done inside the loop, so no folder is created when there are no tags.
    CreateFolderPath(folder);
    // A failed write does not end the loop. The tag's earlier file is already off the stale list,
    // so it is not deleted below.
    if (!ReplaceFileContents(path.str(), BuildToolboxTagFile(tag, items))) allWritten = false;
  }
  for (const CString& path : stale) unlink(path.GetString());
  return allWritten;
}
