#pragma once
// Headers of the program file ("CcnK", "FPCh", 60 bytes) and the bank file ("CcnK", "FBCh", 160
// bytes) that wrap a preset chunk; every header integer is big-endian.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

constexpr size_t kProgramFileHeaderSize = 60;
constexpr size_t kBankFileHeaderSize = 160;
constexpr int kProgramNameBytes = 28;

// The plug-in id padded with blanks to at least four characters; its first four are used.
CString PadPluginId(const CString& id);

// The header for a chunk of chunkLength bytes: for a program file the program name (at most 27
// characters, zero-filled), for a bank file the number of programs.
std::vector<uint8_t> MakePresetFileHeader(bool bank, const CString& paddedId, int32_t version, int32_t programs,
                                          const CString& programName, uint32_t chunkLength);
// True when the header holds "CcnK", the kind's tag ("FPCh" or "FBCh"), format version 1 and the
// plug-in id (its first four characters, compared exactly); version gets the plug-in version.
bool ParsePresetFileHeader(const uint8_t* header, bool bank, const CString& paddedId, int32_t& version);
