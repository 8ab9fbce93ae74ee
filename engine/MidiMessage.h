#pragma once
// A MIDI message: status, channel 1 to 16 and two 7-bit data bytes, or system-exclusive data.
#include <cstdint>
#include <vector>

class CMidiMessage {
 public:
  CMidiMessage() = default;
  // A short message from its status byte (high nibble) and channel 1..16.
  CMidiMessage(uint8_t status, int channel, uint8_t data1, uint8_t data2)
      : m_status(static_cast<uint8_t>(status & 0xF0)), m_channel(static_cast<uint8_t>(channel)),
        m_data1(static_cast<uint8_t>(data1 & 0x7F)), m_data2(static_cast<uint8_t>(data2 & 0x7F)) {}
  // A system-exclusive message of the given bytes.
  explicit CMidiMessage(std::vector<uint8_t> sysex) : m_status(0xF0), m_sysex(std::move(sysex)) {}

  uint8_t GetStatus() const { return m_status; }
  int GetChannel() const { return m_channel; }
  uint8_t GetData1() const { return m_data1; }
  uint8_t GetData2() const { return m_data2; }
  bool IsSysEx() const { return m_status == 0xF0; }
  const std::vector<uint8_t>& GetSysEx() const { return m_sysex; }
  // The three bytes of a short message as one word: status | channel - 1, data 1 << 8, data 2 << 16.
  uint32_t GetShortMessage() const {
    const int ch = m_channel >= 1 && m_channel <= 16 ? m_channel - 1 : 0;
    return static_cast<uint32_t>((m_status | ch) | (m_data1 << 8) | (m_data2 << 16));
  }
  bool operator==(const CMidiMessage& o) const {
    return m_status == o.m_status && m_channel == o.m_channel && m_data1 == o.m_data1 && m_data2 == o.m_data2 &&
           m_sysex == o.m_sysex;
  }

 private:
  uint8_t m_status = 0;
  uint8_t m_channel = 1;
  uint8_t m_data1 = 0;
  uint8_t m_data2 = 0;
  std::vector<uint8_t> m_sysex;
};
