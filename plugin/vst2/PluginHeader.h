#pragma once
// The plug-in header at the start of an exported plug-in's schematic stream: the fixed fields
// before the bitmap pool, and the index paths after the root module. Writer and reader of the
// same layout, so the exporter and the plug-in cannot drift apart.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CString.h"
#include "platform/vst2/Vst2Abi.h"

struct CPluginHeader {
  uint16_t numPrograms = 0;
  uint16_t numParams = 0;
  CString idText;          // its first four characters form the unique id
  uint8_t instrument = 0;  // non-zero: announced as an instrument
  float editorZoom = 8.0f;
  float reserved1 = 8.0f;
  CString effectName;
  CString vendorName;
  int32_t vendorVersion = 0;
  uint16_t exportDay = 0;  // date of the export (UTC)
  uint16_t exportMonth = 0;
  uint16_t exportYear = 0;
  uint16_t fileVersion = 161;
  uint8_t waveTablesInMemory = 0;
  int32_t maxCodeSize = 0;
  int32_t rubyTimeout = 0;
  int32_t triggerLimitMode = 0;

  // The fixed fields, in stream order (everything before the bitmap pool).
  void Read(CArchive& ar);
  void Write(CArchive& ar) const;

  // The unique id of the identifier text; false (id untouched) when it has fewer than four
  // characters.
  bool GetUniqueId(VstInt32* id) const;
  // Sets the export date fields from the current UTC date.
  void StampExportDate();
};

// An index path: int32 n, then n int32 indices. A count of 0 or less is no path. A count larger
// than the bytes left in the archive is a damaged stream ("File corrupted!").
std::vector<int32_t> ReadIndexPath(CArchive& ar);
void WriteIndexPath(CArchive& ar, const std::vector<int32_t>& path);

// Reads the two counts at the start of a schematic stream (container or plain archive) and
// rewinds the stream. Throws on a damaged stream. With inflated given, a container's schematic
// bytes, inflated for the counts, are handed over as a plain stream for the instance to read
// instead of inflating the container again (left null for a plain stream).
void PeekHeaderCounts(CMemFile& stream, uint16_t* numPrograms, uint16_t* numParams,
                      std::unique_ptr<CMemFile>* inflated = nullptr);
