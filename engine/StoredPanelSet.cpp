/*
 * Keeps an automatic panel set as raw bytes. Load walks the archive field by field, since optional
 * fields and path lists make the length vary, and Save writes the collected bytes back unparsed.
 * Older records are converted while loading, so the buffer has the version 155 layout whichever
 * version was read.
 */
#include "engine/StoredPanelSet.h"

#include <cstring>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Bounds of a receiver path list (count of paths, child indices per path).
constexpr int32_t kMaxPaths = 1 << 20;
constexpr int32_t kMaxPathLength = 4096;

template <typename T>
T Read(CArchive& ar) {
  T value{};
  ar >> value;
  return value;
}

template <typename T>
void Append(std::vector<uint8_t>& bytes, T value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

}  // namespace

void CStoredPanelSet::Load(CArchive& ar, int version, bool frontPanel) {
  if (version <= 100) throw CTextException("Schematic Load: automatic panels of files before version 101 are not supported");
  m_bytes.clear();
  // Panel record: area position, box size (integers before version 155), anchors, edges, view, shown.
  Append(m_bytes, Read<float>(ar));
  Append(m_bytes, Read<float>(ar));
  // The older record has integer sizes and no anchor byte: 120 becomes 120.0f, and the added zero
  // byte has bit 0x10 clear, which says that no four floats follow.
  if (version < 155) {
    Append(m_bytes, static_cast<float>(Read<int32_t>(ar)));
    Append(m_bytes, static_cast<float>(Read<int32_t>(ar)));
    Append(m_bytes, uint8_t{0});
  } else {
    Append(m_bytes, Read<float>(ar));
    Append(m_bytes, Read<float>(ar));
    const uint8_t anchors = Read<uint8_t>(ar);
    Append(m_bytes, anchors);
    if (anchors & 0x10)
      for (int k = 0; k < 4; ++k) Append(m_bytes, Read<float>(ar));
  }
  const uint8_t edges = Read<uint8_t>(ar);
  Append(m_bytes, edges);
  // Four floats follow unless all four low bits are set: 0x0F has none, 0x07 has them.
  if ((edges & 0x0F) != 0x0F)
    for (int k = 0; k < 4; ++k) Append(m_bytes, Read<float>(ar));
  Append(m_bytes, Read<uint8_t>(ar));
  // The front-panel set's wireless input order.
  if (frontPanel) Append(m_bytes, Read<int16_t>(ar));
  // Wireless output state: data type, flag byte, receiver paths.
  Append(m_bytes, Read<int32_t>(ar));
  Append(m_bytes, Read<uint8_t>(ar));
  const int32_t paths = Read<int32_t>(ar);
  if (paths < 0 || paths > kMaxPaths) ThrowFileCorrupted();
  // Each path takes at least its 4-byte length, so the count is checked against the archive before
  // the loop.
  ar.CheckAvailable(static_cast<uint64_t>(paths), 4);
  Append(m_bytes, paths);
  for (int32_t p = 0; p < paths; ++p) {
    const int32_t length = Read<int32_t>(ar);
    if (length > kMaxPathLength) ThrowFileCorrupted();
    Append(m_bytes, length);
    // A zero or negative length is kept as read, with no indices after it.
    if (length <= 0) continue;
    ar.CheckAvailable(static_cast<uint64_t>(length), 4);
    for (int32_t k = 0; k < length; ++k) Append(m_bytes, Read<int32_t>(ar));
  }
}

void CStoredPanelSet::Save(CArchive& ar) const {
  if (!m_bytes.empty()) ar.Write(m_bytes.data(), static_cast<unsigned>(m_bytes.size()));
}
