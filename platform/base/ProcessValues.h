#pragma once
// Process-wide values that start-up sets and every subsystem reads.
#include <cstdint>
#include <string>

class CFile;

const char* GetProductName();        // "Tarnwick"
int GetMinFileFormatVersion();       // 78
int GetFileFormatVersion();          // 161

void SetPluginFilePath(const std::string& path);
const std::string& GetPluginFilePath();

// True when the file's first two bytes are "PK"; the file position is left at 0.
bool IsZipFile(CFile* file);
bool IsZipFilePath(const std::string& path);
