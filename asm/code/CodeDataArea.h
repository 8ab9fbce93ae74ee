#pragma once
// The data area that generated code addresses through rbp: a zeroed, aligned block that starts
// with the sound-process header, followed by the data of the components.
#include <cstddef>
#include <cstdint>

namespace SoundDataHeader {
constexpr int32_t kSize = 12608;               // header bytes; component data starts here
constexpr int32_t kGate = 0x1010;              // one 32-bit value per lane
constexpr int32_t kTrigger = 0x1020;           // one 32-bit value per lane
constexpr int32_t kSamplePosition = 0x1030;    // one 32-bit integer per lane
constexpr int32_t kFramePosition = 0x1040;     // 32-bit frame counter
constexpr int32_t kChannelMask = 0x1050;       // one 32-bit mask per lane
constexpr int32_t kGlobalChannelId = 0x1060;   // one 32-bit value per lane
constexpr int32_t kPolyFlag = 0x1090;          // all ones per lane in poly voices
constexpr int32_t kProbeSource = 0x10F0;       // offset of the probed value
constexpr int32_t kProbeIsDouble = 0x10F4;     // 1 when the probed value is a double stream
constexpr int32_t kProbeIndex = 0x10F8;        // capture index, negative before the first
constexpr int32_t kProbeMinimum = 0x1100;      // running minimum (32 bytes)
constexpr int32_t kProbeMaximum = 0x1120;      // running maximum (32 bytes)
constexpr int32_t kProbeRing = 0x1140;         // 256 entries of 16 (float) or 32 (double) bytes
constexpr int32_t kProbeRingEntries = 256;
}  // namespace SoundDataHeader

class CCodeDataArea {
 public:
  static constexpr size_t kAlignment = 16;

  // A zeroed area of size bytes (at least the header), aligned to kAlignment.
  explicit CCodeDataArea(size_t size = SoundDataHeader::kSize);
  ~CCodeDataArea();
  CCodeDataArea(const CCodeDataArea&) = delete;
  CCodeDataArea& operator=(const CCodeDataArea&) = delete;

  uint8_t* Data() { return m_data; }
  const uint8_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }

  template <typename T>
  T* At(int32_t offset) { return reinterpret_cast<T*>(m_data + offset); }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};
