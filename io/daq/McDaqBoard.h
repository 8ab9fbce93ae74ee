#pragma once
// Measurement Computing USB boards through the Universal Library: each board keeps its
// configuration and last readings and makes the library calls (main thread only). The USB-1208FS
// has two 8-bit ports, eight single-ended or four differential channels, two analogue outputs and
// a counter; the USB-1608FS eight bits, eight channels and a counter; the USB-TEMP eight bits and
// eight temperature channels, of which 4..7 may read voltages.
#include <cstdint>
#include <string>

constexpr int kMcChannels = 8;

class CMCDAQBoard {
 public:
  virtual ~CMCDAQBoard() = default;
  // Reads the digital bits, the analogue channels and the counter, in this order.
  virtual void Poll();
  virtual void ReadDigital() {}
  virtual void ReadAnalog();
  virtual void ReadCounter();
  virtual void SetDigitalBit(int bit, bool state) = 0;
  // Applies a configuration text; true when the bit (or analogue) pins change type.
  virtual bool ApplyConfiguration(const std::string& text) = 0;
  virtual bool IsBitInput(int bit) const = 0;

  void SetAnalogConfig(const int* ranges, bool singleEnded);
  // Channels 0..7 single-ended; in differential mode only 0, 2, 4, 6 (channel k in slot 2k).
  bool GetAnalogValue(int channel, float* value) const;
  bool GetDigitalState(int bit, bool* state) const;
  // Raw counts, limited to 0..4095.
  void SetAnalogOutput(int channel, int counts);
  void RequestCounterReset() { m_counterReset = true; }

  int BoardNumber() const { return m_board; }
  void SetBoardNumber(int board) { m_board = board; }
  int LastError() const { return m_lastError; }
  int CounterValue() const { return m_counter; }
  bool SingleEnded() const { return m_singleEnded; }
  int Range(int channel) const { return m_ranges[channel]; }

 protected:
  // Port 1 into bits 0..7 (the USB-1608FS and USB-TEMP).
  void ReadAuxiliaryPort();
  // Sets the directions of bits 0..7 on port 1; true when one changed.
  bool ConfigureBitDirections(const bool* input);

  int m_board = 0;
  uint8_t m_bits[16] = {};
  float m_analog[kMcChannels] = {};
  bool m_singleEnded = true;
  int m_ranges[kMcChannels] = {1, 1, 1, 1, 1, 1, 1, 1};
  int m_counter = 0;
  bool m_counterReset = false;
  int m_lastError = 0;
  bool m_bitInput[8] = {true, true, true, true, true, true, true, true};
};

class CMCDAQBoard1208FS : public CMCDAQBoard {
 public:
  void ReadDigital() override;
  void SetDigitalBit(int bit, bool state) override;
  // Items: "AI"/"A…" and "BI"/"B…" port directions, "D" differential, "S" single-ended,
  // "R<channel>:<range name>" channel ranges (honoured in differential mode only).
  bool ApplyConfiguration(const std::string& text) override;
  bool IsBitInput(int bit) const override { return bit < 8 ? m_portAInput : m_portBInput; }
  // True when a port direction changed.
  bool ConfigurePorts(bool portAInput, bool portBInput, bool singleEnded, const int* ranges);

 private:
  bool m_portAInput = true;
  bool m_portBInput = true;
};

class CMCDAQBoard1608FS : public CMCDAQBoard {
 public:
  void ReadDigital() override { ReadAuxiliaryPort(); }
  void SetDigitalBit(int bit, bool state) override;
  // Items: "DI<bit>"/"D…<bit>" bit directions, "R<channel>:<range name>" channel ranges.
  bool ApplyConfiguration(const std::string& text) override;
  bool IsBitInput(int bit) const override { return bit >= 0 && bit < 8 && m_bitInput[bit]; }
  bool ConfigureBits(const bool* input, const int* ranges);
};

class CMCDAQBoardUSBTEMP : public CMCDAQBoard {
 public:
  void ReadDigital() override { ReadAuxiliaryPort(); }
  void ReadAnalog() override;
  void ReadCounter() override {}
  void SetDigitalBit(int bit, bool state) override;
  // Items: "D" bit directions, "V" voltage mode, "S<scale letter><channel>" temperature scales,
  // "R<channel>:<range name>" ranges of channels 4..7.
  bool ApplyConfiguration(const std::string& text) override;
  bool IsBitInput(int bit) const override { return bit >= 0 && bit < 8 && m_bitInput[bit]; }
  bool ConfigureChannels(const bool* input, const int* scales, const int* ranges, bool voltageMode);
  int Scale(int channel) const { return m_scales[channel]; }
  bool VoltageMode() const { return m_voltageMode; }

 private:
  int m_scales[kMcChannels] = {};
  bool m_voltageMode = false;
};
