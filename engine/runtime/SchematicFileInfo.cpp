/*
 * Turns the entries at the head of a schematic into texts. ReadSchematicFileInfo picks the source,
 * a plain file or the bytes an installed reader takes out of a zipped one, and both end in
 * ReadSchematicInfoList. A missing file or one that cannot be opened gives an empty list, while a
 * bad count throws.
 */
#include "engine/runtime/SchematicFileInfo.h"

#include <cstdio>
#include <filesystem>

#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"

namespace {

constexpr int kVersionOffset = 5000;
constexpr int kFirstVersionWithCount = 136;

ZippedSchematicReader& ZipReader() {
  static ZippedSchematicReader reader;
  return reader;
}

std::vector<CString> ReadListFromBytes(const std::vector<uint8_t>& bytes) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  return ReadSchematicInfoList(ar);
}

}  // namespace

std::vector<CString> ReadSchematicInfoList(CArchive& ar) {
  std::vector<CString> list;
  uint16_t stored = 0;
  ar >> stored;
  // A stored 5136 means version 136, the first with a list; 5135 gives 135 and an empty list. A
  // value up to 5000 is taken as it stands.
  const int version = stored <= kVersionOffset ? stored : stored - kVersionOffset;
  if (version < kFirstVersionWithCount) return list;
  int32_t count = 0;
  ar >> count;
  // Each entry holds at least a one-byte name length and a number.
  if (count < 0) ThrowFileCorrupted();
  // Refuses a count the remaining bytes cannot hold: 1000 entries need at least 5000 bytes.
  ar.CheckAvailable(static_cast<uint64_t>(count), 5);
  for (int32_t i = 0; i < count; ++i) {
    CString name;
    int32_t number = 0;
    ar >> name >> number;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, ",%d", number);
    CString text = name + buffer;
    // An entry numbered 1 carries a second number, which must be read to reach the next entry:
    // Lead, 1 and 7 become "Lead,1,7".
    if (number == 1) {
      int32_t extra = 0;
      ar >> extra;
      std::snprintf(buffer, sizeof buffer, ",%d", extra);
      text += buffer;
    }
    list.push_back(text);
  }
  return list;
}

void SetZippedSchematicReader(ZippedSchematicReader reader) { ZipReader() = std::move(reader); }

std::vector<CString> ReadSchematicFileInfo(const CString& path) {
  const std::string file = path.GetString();
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return {};
  if (IsZipFilePath(file)) {
    if (!ZipReader()) return {};
    return ReadListFromBytes(ZipReader()(file));
  }
  CFile stream;
  if (!stream.Open(file, CFile::modeRead | CFile::shareDenyWrite)) return {};
  CArchive ar(&stream, CArchive::load);
  return ReadSchematicInfoList(ar);
}
