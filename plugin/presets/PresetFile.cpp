/*
 * Builds and checks the fixed-size header in front of a preset chunk. Writer and parser use the
 * same byte offsets, so a change to one must be matched in the other.
 */
#include "plugin/presets/PresetFile.h"

#include <cstring>

namespace {

void PutBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 24);
  out[at + 1] = static_cast<uint8_t>(value >> 16);
  out[at + 2] = static_cast<uint8_t>(value >> 8);
  out[at + 3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

CString PadPluginId(const CString& id) {
  // Padding guarantees that the four-byte copy and compare below stay inside the string; padding
  // an already padded id changes nothing.
  CString padded = id;
  while (padded.GetLength() < 4) padded += ' ';
  return padded;
}

std::vector<uint8_t> MakePresetFileHeader(bool bank, const CString& paddedId, int32_t version, int32_t programs,
                                          const CString& programName, uint32_t chunkLength) {
  const size_t size = bank ? kBankFileHeaderSize : kProgramFileHeaderSize;
  std::vector<uint8_t> h(size, 0);
  std::memcpy(h.data(), "CcnK", 4);
  // This field counts the bytes after itself: a 100-byte chunk gives 152 in a program file (60 - 8
  // + 100) and 252 in a bank file.
  PutBigEndian(h, 4, chunkLength + static_cast<uint32_t>(size - 8));
  std::memcpy(h.data() + 8, bank ? "FBCh" : "FPCh", 4);
  PutBigEndian(h, 12, 1);
  const CString id = PadPluginId(paddedId);
  std::memcpy(h.data() + 16, id.GetString(), 4);
  PutBigEndian(h, 20, static_cast<uint32_t>(version));
  PutBigEndian(h, 24, static_cast<uint32_t>(bank ? programs : 1));
  if (!bank) {
    // Cutting at 27 characters leaves the 28th byte zero, so the name stays terminated.
    const CString name = programName.Left(kProgramNameBytes - 1);
    std::memcpy(h.data() + 28, name.GetString(), static_cast<size_t>(name.GetLength()));
  }
  PutBigEndian(h, size - 4, chunkLength);
  return h;
}

bool ParsePresetFileHeader(const uint8_t* header, bool bank, const CString& paddedId, int32_t& version) {
  const CString id = PadPluginId(paddedId);
  if (std::memcmp(header, "CcnK", 4) != 0 || std::memcmp(header + 8, bank ? "FBCh" : "FPCh", 4) != 0) return false;
  if (GetBigEndian(header + 12) != 1 || std::memcmp(header + 16, id.GetString(), 4) != 0) return false;
  // Reached after every check has passed; on false the caller's version is unchanged.
  version = static_cast<int32_t>(GetBigEndian(header + 20));
  return true;
}
