/*
 * Converts the plug-in header and the index paths between memory and archive, and peeks at the two
 * counts that open the stream. Nothing in the stream tags a field, so position alone gives a value
 * its meaning.
 */
#include "plugin/vst2/PluginHeader.h"

#include <ctime>

#include "platform/base/ProcessValues.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/payload/SchematicArchive.h"

void CPluginHeader::Read(CArchive& ar) {
  // The order and the width of each field are the format: a change here needs the same change in
  // Write, and the two counts must stay first because PeekHeaderCounts reads them alone.
  ar >> numPrograms >> numParams >> idText >> instrument >> editorZoom >> reserved1 >> effectName >> vendorName >>
      vendorVersion >> exportDay >> exportMonth >> exportYear >> fileVersion >> waveTablesInMemory >> maxCodeSize >>
      rubyTimeout >> triggerLimitMode;
}

void CPluginHeader::Write(CArchive& ar) const {
  ar << numPrograms << numParams << idText << instrument << editorZoom << reserved1 << effectName << vendorName
     << vendorVersion << exportDay << exportMonth << exportYear << fileVersion << waveTablesInMemory << maxCodeSize
     << rubyTimeout << triggerLimitMode;
}

bool CPluginHeader::GetUniqueId(VstInt32* id) const {
  if (idText.GetLength() < 4) return false;
  const char* s = idText.GetString();
  *id = CCONST(s[0], s[1], s[2], s[3]);
  return true;
}

void CPluginHeader::StampExportDate() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  exportDay = static_cast<uint16_t>(utc.tm_mday);
  // tm_mon counts from 0 and tm_year from 1900: March 2024 arrives as 2 and 124 and is stored as 3
  // and 2024.
  exportMonth = static_cast<uint16_t>(utc.tm_mon + 1);
  exportYear = static_cast<uint16_t>(utc.tm_year + 1900);
}

std::vector<int32_t> ReadIndexPath(CArchive& ar) {
  int32_t count = 0;
  ar >> count;
  std::vector<int32_t> path;
  if (count <= 0) return path;
  // Checked before the resize, so a damaged count throws instead of causing a huge allocation; a
  // count of 3 needs 12 bytes left.
  ar.CheckAvailable(static_cast<uint64_t>(count), 4);
  path.resize(static_cast<size_t>(count));
  for (int32_t& index : path) ar >> index;
  return path;
}

void WriteIndexPath(CArchive& ar, const std::vector<int32_t>& path) {
  ar << static_cast<int32_t>(path.size());
  for (int32_t index : path) ar << index;
}

void PeekHeaderCounts(CMemFile& stream, uint16_t* numPrograms, uint16_t* numParams,
                      std::unique_ptr<CMemFile>* inflated) {
  stream.Seek(0, CFile::begin);
  if (IsZipFile(&stream)) {
    CSchematicArchive container(&stream, true, false);
    if (container.LoadFailed()) throw CTextException("File corrupted! (damaged schematic container)");
    container.GetArchive() >> *numPrograms >> *numParams;
    if (inflated) {
      auto plain = std::make_unique<CMemFile>();
      plain->Attach(container.TakeLoadedBytes());
      // Bytes that would read as a container themselves are not handed over.
      if (!IsZipFile(plain.get())) *inflated = std::move(plain);
    }
  } else {
    CArchive ar(&stream, CArchive::load);
    ar >> *numPrograms >> *numParams;
    ar.Close();
  }
  // Both branches moved the position; the instance reads the same stream from its start when no
  // inflated copy was handed over.
  stream.Seek(0, CFile::begin);
}
