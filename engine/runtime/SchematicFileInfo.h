#pragma once
// The info list at the start of a schematic file: one text per entry ("name,number" and, for
// number 1, ",extra"), read without loading the schematic.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

class CArchive;

// Reads the list from the archive's position. Counts are checked against the bytes left
// ("File corrupted!"); other archive errors propagate.
std::vector<CString> ReadSchematicInfoList(CArchive& ar);

// The schematic bytes inside a zipped schematic file; throws when the container is unreadable.
// The container belongs to a subsystem above the engine, which installs the reader.
using ZippedSchematicReader = std::function<std::vector<uint8_t>(const std::string& path)>;
void SetZippedSchematicReader(ZippedSchematicReader reader);

// The info list of a schematic file: empty when the file does not exist; a zipped file is read
// through the installed reader (empty without one).
std::vector<CString> ReadSchematicFileInfo(const CString& path);
