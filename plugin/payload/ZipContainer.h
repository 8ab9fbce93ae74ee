#pragma once
// A zip archive with a single entry, in memory: the byte form of a schematic container.
// The writer deflates the data into one entry with a fixed DOS time stamp, so equal data gives
// equal bytes. The reader takes the first entry of any zip archive (deflated or stored),
// inflates it in pieces and checks its size and CRC-32.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace payload {

// 1980-01-01 00:00:00, the earliest DOS time.
constexpr uint16_t kZipFixedDosTime = 0x0000;
constexpr uint16_t kZipFixedDosDate = 0x0021;
constexpr size_t kInflatePieceSize = 1000000;

// Builds the archive into out. Fails (false) when deflate fails or the archive would be longer
// than maxSize bytes.
bool WriteSingleEntryZip(const std::string& entryName, const uint8_t* data, size_t size, size_t maxSize,
                         std::vector<uint8_t>& out);

// Receives the inflated entry piece by piece: every piece but the last is kInflatePieceSize bytes.
using ZipPieceSink = std::function<void(const uint8_t* piece, size_t size)>;

struct ZipReadResult {
  bool ok = false;
  std::string error;      // why reading failed
  std::string entryName;  // name of the first entry
  uint64_t delivered = 0;  // bytes handed to the sink
};

// Reads the first entry of the archive in [data, data + size). Every offset and size is checked
// against the given length. Only bytes that were really inflated reach the sink; a size or
// CRC-32 mismatch, an encrypted or unsupported entry makes the result not ok.
ZipReadResult ReadFirstZipEntry(const uint8_t* data, size_t size, const ZipPieceSink& sink);

}  // namespace payload
