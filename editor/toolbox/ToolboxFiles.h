#pragma once
// The toolbox's files in the application-data folder: "recent.dat", the recent list (rewritten on
// every change, read back at start), and "Tags/NAME.tag", one file per tag naming the module files
// and primitive types that bear it (rewritten after modules are added; files of tags gone are
// deleted). Both are written whole through a temporary file that replaces the old one.
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

class CGOToolboxItem;

// The format version both files carry.
constexpr int16_t kToolboxFileVersion = 161;

CString GetToolboxRecentFilePath();
CString GetToolboxTagFolder();
// The tag's file name: tag + ".tag" made a valid file name, the tag cut so that the whole stays
// within the longest name a folder entry can have.
CString GetToolboxTagFileName(const CString& tag);

// The first catalogue item of the type id, or whose module path equals path without regard to
// case; -1 when none.
int FindToolboxItemByTypeId(const std::vector<CGOToolboxItem*>& catalogue, int typeId);
int FindToolboxModuleItemByPath(const std::vector<CGOToolboxItem*>& catalogue, const CString& path);

// The recent file's bytes: each recent item resolved to its catalogue index (items that resolve
// to none, and module items without a file, are left out) and written as the catalogue item found.
std::vector<uint8_t> BuildToolboxRecentFile(const std::vector<CGOToolboxItem*>& catalogue,
                                            const std::vector<CGOToolboxItem*>& recent);
// The whole file (at most 16 MB); false when it cannot be read.
bool ReadToolboxFile(const CString& path, std::vector<uint8_t>& bytes);
// One record of a recent file read back: a module file path (kind 0) or a type id (kind 1).
struct SToolboxRecentRecord {
  int32_t m_index = 0;
  int32_t m_kind = 0;
  CString m_path;
  int32_t m_typeId = 0;
};
// False (no records) for a file that is damaged in any way.
bool ParseToolboxRecentFile(const std::vector<uint8_t>& bytes, std::vector<SToolboxRecentRecord>& records);

// Every non-empty tag of the items' modules and of the primitive symbols, sorted, without
// duplicates (letter case counts).
std::vector<CString> CollectToolboxTags(const std::vector<CGOToolboxItem*>& items);
// One tag file's bytes: the tag's own entry, the module files of the items that bear it, then the
// primitive types whose symbols list it.
std::vector<uint8_t> BuildToolboxTagFile(const CString& tag, const std::vector<CGOToolboxItem*>& items);
// Writes the tag files for the items and deletes the ".tag" files of tags that are gone. False
// when any tag file could not be written (the others are still written).
bool SaveToolboxTagFiles(const std::vector<CGOToolboxItem*>& items);
