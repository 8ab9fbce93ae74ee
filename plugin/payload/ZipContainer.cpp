/*
 * Writes and reads zip archives in memory, leaving the raw deflate work and the CRC-32 to zlib.
 * The writer compresses first and checks the total length, so all sizes are known before the
 * headers are laid down around the data. The reader works backwards: from the end record to the
 * first central directory entry, then to the local header and the data, which goes to the sink in
 * pieces. Size and CRC-32 are compared after the last piece, so the receiver must discard what it
 * got when the result is not ok.
 */
#include "plugin/payload/ZipContainer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace payload {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndOfCentralDirSignature = 0x06054b50;
// The three sizes cover only the fixed part of each record, without the name, extra field or
// comment that may follow.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndOfCentralDirSize = 22;
constexpr uint16_t kVersion20 = 20;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// Zip fields are little-endian whatever the machine: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // zlib takes the length as a uInt, which may be narrower than size_t, so long data is fed in
    // blocks of at most 1 GiB.
    uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

// Raw deflate (no zlib header), as zip entries hold it.
bool Deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream z{};
  // Negative window bits select raw deflate, and the reader has to pass the same sign to
  // inflateInit2.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can end the
  // stream. Any result other than Z_STREAM_END is therefore treated as failure.
  out.resize(deflateBound(&z, static_cast<uLong>(size)) + 16);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return false;
  out.resize(produced);
  return true;
}

// These 26 bytes are laid out alike in the local and the central header. With the 4-byte signature
// they make up the 30 bytes of the local header; the central header adds 16 more bytes of its own.
void PutEntryHeaderFields(std::vector<uint8_t>& out, uint32_t crc, uint32_t compressed, uint32_t plain,
                          uint16_t nameLength) {
  Put16(out, kVersion20);  // version needed to extract
  Put16(out, 0);           // flags
  Put16(out, kMethodDeflated);
  Put16(out, kZipFixedDosTime);
  Put16(out, kZipFixedDosDate);
  Put32(out, crc);
  Put32(out, compressed);
  Put32(out, plain);
  Put16(out, nameLength);
  Put16(out, 0);  // extra field length
}

}  // namespace

bool WriteSingleEntryZip(const std::string& entryName, const uint8_t* data, size_t size, size_t maxSize,
                         std::vector<uint8_t>& out) {
  out.clear();
  // The largest accepted size is 0xFFFFFFFE because 0xFFFFFFFF in a 32-bit size field marks a
  // zip64 value.
  if (size > 0xFFFFFFFEu || entryName.size() > 0xFFFF) return false;  // no zip64 form here
  std::vector<uint8_t> deflated;
  if (!Deflate(data, size, deflated)) return false;
  // The name counts twice, once in each header. For the 13 characters of "schematic.clv" the
  // archive is 30 + 13 + 46 + 13 + 22 = 124 bytes longer than the deflated data.
  size_t total = kLocalHeaderSize + entryName.size() + deflated.size() + kCentralHeaderSize + entryName.size() +
                 kEndOfCentralDirSize;
  if (total > maxSize || total > 0xFFFFFFFEu) return false;

  uint32_t crc = Crc32(data, size);
  uint16_t nameLength = static_cast<uint16_t>(entryName.size());
  out.reserve(total);
  Put32(out, kLocalHeaderSignature);
  PutEntryHeaderFields(out, crc, static_cast<uint32_t>(deflated.size()), static_cast<uint32_t>(size), nameLength);
  out.insert(out.end(), entryName.begin(), entryName.end());
  out.insert(out.end(), deflated.begin(), deflated.end());

  // Taken once the local header, name and data are in place: 100 deflated bytes with a
  // 13-character name put the central directory at 30 + 13 + 100 = 143.
  uint32_t centralOffset = static_cast<uint32_t>(out.size());
  Put32(out, kCentralHeaderSignature);
  Put16(out, kVersion20);  // version made by
  PutEntryHeaderFields(out, crc, static_cast<uint32_t>(deflated.size()), static_cast<uint32_t>(size), nameLength);
  Put16(out, 0);  // comment length
  Put16(out, 0);  // disk number
  Put16(out, 0);  // internal attributes
  Put32(out, 0);  // external attributes
  Put32(out, 0);  // offset of the local header
  out.insert(out.end(), entryName.begin(), entryName.end());
  uint32_t centralSize = static_cast<uint32_t>(out.size()) - centralOffset;

  Put32(out, kEndOfCentralDirSignature);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // disk with the central directory
  Put16(out, 1);  // entries on this disk
  Put16(out, 1);  // entries in total
  Put32(out, centralSize);
  Put32(out, centralOffset);
  Put16(out, 0);  // comment length
  return true;
}

namespace {

// Works on a copy of the result so far, so the entry name and delivered count gathered before the
// failure are kept.
ZipReadResult Fail(ZipReadResult r, const char* why) {
  r.ok = false;
  r.error = why;
  return r;
}

// Finds the end-of-central-directory record: the last one whose comment reaches the end.
const uint8_t* FindEndOfCentralDirectory(const uint8_t* data, size_t size) {
  if (size < kEndOfCentralDirSize) return nullptr;
  // The closing comment holds at most 65535 bytes, which limits how far back the record can start.
  // For 100000 bytes the search stops at 100000 - 22 - 65535 = 34443.
  size_t lowest = size > kEndOfCentralDirSize + 0xFFFF ? size - kEndOfCentralDirSize - 0xFFFF : 0;
  // The test comes before the decrement, so the body sees size - 22 first and lowest last, and an
  // unsigned pos of 0 ends the loop without being used again.
  for (size_t pos = size - kEndOfCentralDirSize + 1; pos-- > lowest;) {
    const uint8_t* p = data + pos;
    if (Get32(p) == kEndOfCentralDirSignature && pos + kEndOfCentralDirSize + Get16(p + 20) == size) return p;
  }
  return nullptr;
}

}  // namespace

ZipReadResult ReadFirstZipEntry(const uint8_t* data, size_t size, const ZipPieceSink& sink) {
  ZipReadResult r;
  const uint8_t* eocd = FindEndOfCentralDirectory(data, size);
  if (!eocd) return Fail(r, "not a zip archive");
  uint16_t entries = Get16(eocd + 10);
  uint32_t centralOffset = Get32(eocd + 16);
  if (entries == 0) return Fail(r, "the archive has no entry");
  if (centralOffset == 0xFFFFFFFFu) return Fail(r, "zip64 archives are not supported");
  // The offset is compared with size first, so the unsigned subtraction cannot wrap. The local
  // header and entry data checks below keep the same order.
  if (centralOffset > size || size - centralOffset < kCentralHeaderSize) return Fail(r, "central directory outside the archive");

  const uint8_t* central = data + centralOffset;
  if (Get32(central) != kCentralHeaderSignature) return Fail(r, "bad central directory entry");
  uint16_t flags = Get16(central + 8);
  uint16_t method = Get16(central + 10);
  // CRC and sizes come from the central entry, since a local header may leave them zero when a
  // data descriptor follows the data.
  uint32_t crc = Get32(central + 16);
  uint32_t compressed = Get32(central + 20);
  uint32_t plain = Get32(central + 24);
  uint16_t nameLength = Get16(central + 28);
  uint32_t localOffset = Get32(central + 42);
  if (size - centralOffset - kCentralHeaderSize < nameLength) return Fail(r, "entry name outside the archive");
  r.entryName.assign(reinterpret_cast<const char*>(central + kCentralHeaderSize), nameLength);
  if (flags & 1) return Fail(r, "encrypted entries are not supported");
  if (compressed == 0xFFFFFFFFu || plain == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu)
    return Fail(r, "zip64 entries are not supported");
  if (method != kMethodStored && method != kMethodDeflated) return Fail(r, "unsupported compression method");

  if (localOffset > size || size - localOffset < kLocalHeaderSize) return Fail(r, "local header outside the archive");
  const uint8_t* local = data + localOffset;
  if (Get32(local) != kLocalHeaderSignature) return Fail(r, "bad local header");
  // The local name and extra field may differ in length from the central ones, so both are read
  // again here. The 64-bit sum keeps a large offset from wrapping past the check.
  uint64_t dataStart = uint64_t(localOffset) + kLocalHeaderSize + Get16(local + 26) + Get16(local + 28);
  if (dataStart > size || size - dataStart < compressed) return Fail(r, "entry data outside the archive");
  const uint8_t* entry = data + dataStart;

  std::unique_ptr<uint8_t[]> piece(new uint8_t[kInflatePieceSize]);
  uLong crcSoFar = crc32(0L, Z_NULL, 0);
  // The one way to the sink, so the running CRC and the delivered count cover exactly the bytes
  // handed over.
  auto deliver = [&](const uint8_t* p, size_t n) {
    crcSoFar = crc32(crcSoFar, p, static_cast<uInt>(n));
    r.delivered += n;
    sink(p, n);
  };

  if (method == kMethodStored) {
    if (compressed != plain) return Fail(r, "stored entry sizes differ");
    for (size_t done = 0; done < plain;) {
      size_t n = std::min<size_t>(kInflatePieceSize, plain - done);
      std::memcpy(piece.get(), entry + done, n);
      deliver(piece.get(), n);
      done += n;
    }
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Fail(r, "inflate could not start");
    z.next_in = const_cast<Bytef*>(entry);
    z.avail_in = compressed;
    int rc = Z_OK;
    size_t fill = 0;
    // fill counts the bytes waiting in piece. Each inflate call appends after them, and only a
    // full piece or the end of the stream causes a delivery. An entry of 2500000 bytes arrives as
    // 1000000, 1000000 and 500000.
    for (;;) {
      z.next_out = piece.get() + fill;
      z.avail_out = static_cast<uInt>(kInflatePieceSize - fill);
      rc = inflate(&z, Z_NO_FLUSH);
      fill = kInflatePieceSize - z.avail_out;
      if (rc != Z_OK && rc != Z_STREAM_END) break;
      // Tested before delivery, so the sink never gets more than plain bytes: with 1000000
      // delivered and 1500000 declared, a fill of 500001 ends the read.
      if (r.delivered + fill > plain) {
        rc = Z_DATA_ERROR;  // more data than the entry declares
        break;
      }
      if (rc == Z_STREAM_END) {
        // fill can be 0 here when the data ended exactly on a piece boundary and that piece has
        // already gone out.
        if (fill > 0) deliver(piece.get(), fill);
        break;
      }
      if (fill == kInflatePieceSize) {
        deliver(piece.get(), fill);
        fill = 0;
      } else if (z.avail_in == 0) {
        rc = Z_BUF_ERROR;  // the compressed data ends before the stream does
        break;
      }
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return Fail(r, "the entry cannot be inflated");
  }
  // Catches an entry that ends early; for deflated data, an excess was already stopped in the
  // loop.
  if (r.delivered != plain) return Fail(r, "entry size mismatch");
  if (static_cast<uint32_t>(crcSoFar) != crc) return Fail(r, "entry CRC-32 mismatch");
  r.ok = true;
  return r;
}

}  // namespace payload
