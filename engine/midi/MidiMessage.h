#pragma once
// A MIDI message: status, channel 1 to 16 and two 7-bit data bytes, or system-exclusive data.
// Status keeps the high nibble only; the channel field holds the low nibble + 1 (also for system
// messages, so 0xF8 is status 0xF0 with channel 9). A system-exclusive message held as bytes has
// status, channel and data bytes 0. The message owns its bytes and is copied by value.
#include <cstdint>
#include <vector>

class CMidiMessage {
 public:
  CMidiMessage() = default;
  // A short message from its status (high nibble) and channel, taken as given.
  CMidiMessage(uint8_t status, int channel, uint8_t data1, uint8_t data2)
      : m_status(static_cast<uint8_t>(status & 0xF0)), m_channel(static_cast<uint8_t>(channel)),
        m_data1(static_cast<uint8_t>(data1 & 0x7F)), m_data2(static_cast<uint8_t>(data2 & 0x7F)) {}
  // A short message from a whole status byte: its low nibble gives the channel.
  CMidiMessage(uint8_t statusByte, uint8_t data1, uint8_t data2) { SetShort(statusByte, data1, data2); }
  // A system-exclusive message of the given bytes.
  explicit CMidiMessage(std::vector<uint8_t> sysex) : m_channel(0), m_sysex(std::move(sysex)) {}

  // Status and channel 1..16 (0 becomes 16, 17 becomes 1); drops any sysex bytes.
  void Init(uint8_t status, int channel, uint8_t data1, uint8_t data2) {
    m_status = static_cast<uint8_t>(status & 0xF0);
    m_channel = static_cast<uint8_t>(((channel - 1) & 0x0F) + 1);
    m_data1 = static_cast<uint8_t>(data1 & 0x7F);
    m_data2 = static_cast<uint8_t>(data2 & 0x7F);
    m_sysex.clear();
  }
  // From a packed short message: status byte in bits 0-7, data bytes in bits 8-14 and 16-22.
  static CMidiMessage FromShortMsg(uint32_t packed) {
    return CMidiMessage(static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 8) & 0x7F),
                        static_cast<uint8_t>((packed >> 16) & 0x7F));
  }
  // Takes the bytes as the message's system-exclusive data; status, channel and data become 0.
  void SetSysex(const uint8_t* bytes, int32_t length) {
    m_status = m_channel = m_data1 = m_data2 = 0;
    m_sysex.assign(bytes, bytes + (bytes && length > 0 ? length : 0));
  }
  void SetSysex(std::vector<uint8_t> bytes) {
    m_status = m_channel = m_data1 = m_data2 = 0;
    m_sysex = std::move(bytes);
  }
  void CopyFrom(const CMidiMessage& other) { *this = other; }

  uint8_t GetStatus() const { return m_status; }
  int GetChannel() const { return m_channel; }
  uint8_t GetData1() const { return m_data1; }
  uint8_t GetData2() const { return m_data2; }
  bool IsSysEx() const { return !m_sysex.empty(); }
  const std::vector<uint8_t>& GetSysEx() const { return m_sysex; }
  const uint8_t* GetSysexData() const { return m_sysex.empty() ? nullptr : m_sysex.data(); }
  int32_t GetSysexLength() const { return static_cast<int32_t>(m_sysex.size()); }

  // Status OR (channel - 1) when the channel is not 0, else the status alone.
  uint8_t GetStatusByte() const {
    return static_cast<uint8_t>(m_channel != 0 ? (m_status | ((m_channel - 1) & 0x0F)) : m_status);
  }
  // The three bytes of a short message as one word: status byte, data 1 << 8, data 2 << 16.
  uint32_t GetShortMsg() const {
    return static_cast<uint32_t>(GetStatusByte() | (m_data1 << 8) | (m_data2 << 16));
  }
  uint32_t GetShortMessage() const { return GetShortMsg(); }

  bool operator==(const CMidiMessage& o) const {
    return m_status == o.m_status && m_channel == o.m_channel && m_data1 == o.m_data1 && m_data2 == o.m_data2 &&
           m_sysex == o.m_sysex;
  }

 private:
  void SetShort(uint8_t statusByte, uint8_t data1, uint8_t data2) {
    m_status = static_cast<uint8_t>(statusByte & 0xF0);
    m_channel = static_cast<uint8_t>((statusByte & 0x0F) + 1);
    m_data1 = static_cast<uint8_t>(data1 & 0x7F);
    m_data2 = static_cast<uint8_t>(data2 & 0x7F);
  }

  uint8_t m_status = 0;
  uint8_t m_channel = 1;
  uint8_t m_data1 = 0;
  uint8_t m_data2 = 0;
  std::vector<uint8_t> m_sysex;
};
