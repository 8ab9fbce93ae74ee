#pragma once
// Process-wide values that start-up sets and every subsystem reads.
#include <cstdint>
#include <string>

class CFile;

// 0 in the editing application, 2 as a VST 2 plug-in; 1 and 3 are the other run times.
extern int32_t RunMode;
void SetRunMode(int32_t mode);

// Process-wide audio device state: 0 stopped, 1 DirectSound running, 2 ASIO running.
extern int32_t AudioDriverState;

const char* GetProductName();        // "Tarnwick"
int GetMinFileFormatVersion();       // 78
int GetFileFormatVersion();          // 161

void SetPluginFilePath(const std::string& path);
const std::string& GetPluginFilePath();

// True when the file's first two bytes are "PK"; the file position is left at 0.
bool IsZipFile(CFile* file);
bool IsZipFilePath(const std::string& path);
