/*
 * Polls three kinds of USB board and turns configuration texts into library calls. Poll stores
 * bits, channel values and the counter in the base class, and the Get methods answer from that
 * store without touching the board. ApplyConfiguration copies the current settings, lets the items
 * of the text change the copy, and hands it to a Configure method that sends only the pin
 * directions that differ. Ranges are not sent ahead but passed with each read. An empty text
 * stands for the default setup.
 */
#include "io/daq/McDaqBoard.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "io/daq/DaqText.h"
#include "io/daq/McUniversalLibrary.h"

namespace {
// Universal Library constants: ports, directions, the analogue input mode item, the output range.
constexpr int kAuxPort = 1, kPortA = 10, kPortB = 11;
constexpr int kDirectionIn = 2, kDirectionOut = 1;
constexpr int kBoardInfo = 2, kInputModeItem = 7, kSingleEndedMode = 8, kDifferentialMode = 4;
constexpr int kOutputRange = 114;
constexpr int kCounter = 1;
constexpr int kDefaultRange = 1;  // ±10 V

struct RangeName {
  const char* name;
  int code;
};
constexpr RangeName k1208Ranges[] = {{"BIP20VOLTS", 15}, {"BIP10VOLTS", 1},    {"BIP5VOLTS", 0},
                                     {"BIP4VOLTS", 16},  {"BIP2PT5VOLTS", 2},  {"BIP2VOLTS", 14},
                                     {"BIP1PT25VOLTS", 3}, {"BIP1VOLTS", 4},   {"BIPPT5VOLTS", 6}};
constexpr RangeName k1608Ranges[] = {{"BIP2VOLTS", 14}, {"BIP1VOLTS", 4}, {"BIPPT5VOLTS", 6}};
constexpr RangeName kTempRanges[] = {{"BIP10VOLTS", 1}, {"BIP5VOLTS", 0}, {"BIP2PT5VOLTS", 2}, {"BIP1PT25VOLTS", 3}};

// Matches the name exactly, case included. An unknown name falls back to the default, so BIP5VOLTS
// in a 1608FS item gives code 1, because that table lacks it.
template <size_t N>
int RangeCode(const RangeName (&table)[N], const std::string& name) {
  for (const RangeName& r : table) {
    if (name == r.name) return r.code;
  }
  return kDefaultRange;
}

// A position past the end reads as a null character, so the parsers need no length tests for short
// items such as "R".
char At(const std::string& item, size_t k) { return k < item.size() ? item[k] : '\0'; }

// The channel of a range item: its second character as a digit (a non-digit reads as 0).
int RangeChannel(const std::string& item) {
  const char c = At(item, 1);
  return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0;
}

// The range name of a range item: the text from its fourth character on.
std::string RangeText(const std::string& item) { return item.size() > 3 ? item.substr(3) : std::string(); }

// A bit direction item ("DI3", "DO3"); false when its bit is not one of 0..7.
bool ReadBitItem(const std::string& item, bool* input) {
  const int bit = DecimalFrom(item, 2);
  if (bit < 0 || bit >= 8) return false;
  input[bit] = At(item, 1) == 'I';
  return true;
}
}  // namespace

void CMCDAQBoard::Poll() {
  ReadDigital();
  ReadAnalog();
  ReadCounter();
}

void CMCDAQBoard::ReadAnalog() {
  IMcUniversalLibrary& ul = McUniversalLibrary();
  // Differential mode reads four channels and puts channel k in slot 2k: channel 3 fills slot 6,
  // while its range still comes from m_ranges[3]. The odd slots are not refreshed, and
  // GetAnalogValue refuses them.
  const int channels = m_singleEnded ? kMcChannels : kMcChannels / 2;
  for (int ch = 0; ch < channels; ++ch) {
    uint16_t raw = 0;
    m_lastError = ul.cbAIn(m_board, ch, m_ranges[ch], &raw);
    // A failed channel keeps its last value and the loop goes on, so LastError tells about the
    // last channel read, not the whole scan.
    if (m_lastError != 0) continue;
    float value = 0.0f;
    if (ul.cbToEngUnits(m_board, m_ranges[ch], raw, &value) == 0) m_analog[m_singleEnded ? ch : 2 * ch] = value;
  }
}

void CMCDAQBoard::ReadCounter() {
  IMcUniversalLibrary& ul = McUniversalLibrary();
  // A requested reset takes the place of one read: the stored value and the board's counter both
  // go to 0, and counts are read again from the next poll on.
  if (m_counterReset) {
    m_counterReset = false;
    m_counter = 0;
    ul.cbCLoad(m_board, kCounter, 0);
    return;
  }
  uint16_t count = 0;
  if (ul.cbCIn(m_board, kCounter, &count) == 0) m_counter = count;
}

void CMCDAQBoard::ReadAuxiliaryPort() {
  uint16_t value = 0;
  m_lastError = McUniversalLibrary().cbDIn(m_board, kAuxPort, &value);
  if (m_lastError != 0) return;
  for (int bit = 0; bit < 8; ++bit) m_bits[bit] = (value >> bit) & 1;
}

bool CMCDAQBoard::ConfigureBitDirections(const bool* input) {
  bool changed = false;
  for (int bit = 0; bit < 8; ++bit) {
    if (input[bit] == m_bitInput[bit]) continue;
    m_bitInput[bit] = input[bit];
    m_lastError = McUniversalLibrary().cbDConfigBit(m_board, kAuxPort, bit, input[bit] ? kDirectionIn : kDirectionOut);
    changed = true;
  }
  return changed;
}

void CMCDAQBoard::SetAnalogConfig(const int* ranges, bool singleEnded) {
  if (singleEnded != m_singleEnded) {
    m_singleEnded = singleEnded;
    McUniversalLibrary().cbSetConfig(kBoardInfo, m_board, 0, kInputModeItem,
                                     singleEnded ? kSingleEndedMode : kDifferentialMode);
  }
  std::copy(ranges, ranges + kMcChannels, m_ranges);
}

bool CMCDAQBoard::GetAnalogValue(int channel, float* value) const {
  if (channel < 0 || channel >= kMcChannels || (!m_singleEnded && channel % 2 != 0)) return false;
  *value = m_analog[channel];
  return true;
}

bool CMCDAQBoard::GetDigitalState(int bit, bool* state) const {
  if (bit < 0 || bit >= 16) return false;
  *state = m_bits[bit] != 0;
  return true;
}

void CMCDAQBoard::SetAnalogOutput(int channel, int counts) {
  // Limits before narrowing: 5000 becomes 4095 and -1 becomes 0, where the cast alone would turn
  // -1 into 65535.
  McUniversalLibrary().cbAOut(m_board, channel, kOutputRange, static_cast<uint16_t>(std::clamp(counts, 0, 4095)));
}

// USB-1208FS

void CMCDAQBoard1208FS::ReadDigital() {
  IMcUniversalLibrary& ul = McUniversalLibrary();
  uint16_t value = 0;
  if (m_portAInput) {
    m_lastError = ul.cbDIn(m_board, kPortA, &value);
    if (m_lastError == 0) {
      for (int bit = 0; bit < 8; ++bit) m_bits[bit] = (value >> bit) & 1;
    }
  }
  if (m_portBInput) {
    m_lastError = ul.cbDIn(m_board, kPortB, &value);
    if (m_lastError == 0) {
      for (int bit = 0; bit < 8; ++bit) m_bits[8 + bit] = (value >> bit) & 1;
    }
  }
}

void CMCDAQBoard1208FS::SetDigitalBit(int bit, bool state) {
  // Writes to an input bit are dropped. Bits 8..15 belong to port B but are numbered on from port
  // A in the library call.
  if (bit < 0 || bit >= 16 || IsBitInput(bit)) return;
  McUniversalLibrary().cbDBitOut(m_board, kPortA, bit, state ? 1 : 0);
}

// Stores and sends each direction that differs. A port that becomes an output has its bits
// cleared, since ReadDigital reads input ports only and would leave old states behind; port B's
// are m_bits[8] to m_bits[15]. The answer covers directions, not the input mode.
bool CMCDAQBoard1208FS::ConfigurePorts(bool portAInput, bool portBInput, bool singleEnded, const int* ranges) {
  bool changed = false;
  const bool wanted[2] = {portAInput, portBInput};
  bool* stored[2] = {&m_portAInput, &m_portBInput};
  for (int port = 0; port < 2; ++port) {
    if (wanted[port] == *stored[port]) continue;
    *stored[port] = wanted[port];
    McUniversalLibrary().cbDConfigPort(m_board, port == 0 ? kPortA : kPortB,
                                       wanted[port] ? kDirectionIn : kDirectionOut);
    if (!wanted[port]) std::fill(m_bits + 8 * port, m_bits + 8 * port + 8, 0);
    changed = true;
  }
  SetAnalogConfig(ranges, singleEnded);
  return changed;
}

bool CMCDAQBoard1208FS::ApplyConfiguration(const std::string& text) {
  const std::vector<std::string> items = SplitConfigItems(text);
  bool a = m_portAInput, b = m_portBInput, singleEnded = m_singleEnded;
  int ranges[kMcChannels];
  std::copy(m_ranges, m_ranges + kMcChannels, ranges);
  if (items.empty()) {
    // The ranges need no reset here, because single-ended mode sets them all to the default below.
    a = b = singleEnded = true;
  }
  for (const std::string& item : items) {
    switch (At(item, 0)) {
      case 'A':
        a = At(item, 1) == 'I';
        break;
      case 'B':
        b = At(item, 1) == 'I';
        break;
      case 'D':
        singleEnded = false;
        break;
      case 'S':
        singleEnded = true;
        break;
      case 'R': {
        // "R2:BIP5VOLTS" gives channel 2 and, from the fourth character on, the name with code 0.
        // Channels 8 and 9 are ignored.
        const int channel = RangeChannel(item);
        if (channel < kMcChannels) ranges[channel] = RangeCode(k1208Ranges, RangeText(item));
        break;
      }
      default:
        break;
    }
  }
  // Single-ended channels all read at ±10 V.
  if (singleEnded) std::fill(ranges, ranges + kMcChannels, kDefaultRange);
  // Compared before ConfigurePorts, whose SetAnalogConfig call overwrites m_singleEnded;
  // afterwards the two would be equal.
  const bool modeChanged = singleEnded != m_singleEnded;
  const bool portsChanged = ConfigurePorts(a, b, singleEnded, ranges);
  return portsChanged || modeChanged;
}

// USB-1608FS

void CMCDAQBoard1608FS::SetDigitalBit(int bit, bool state) {
  if (bit < 0 || bit >= 8) return;
  McUniversalLibrary().cbDBitOut(m_board, kAuxPort, bit, state ? 1 : 0);
}

bool CMCDAQBoard1608FS::ConfigureBits(const bool* input, const int* ranges) {
  const bool changed = ConfigureBitDirections(input);
  SetAnalogConfig(ranges, m_singleEnded);
  return changed;
}

bool CMCDAQBoard1608FS::ApplyConfiguration(const std::string& text) {
  const std::vector<std::string> items = SplitConfigItems(text);
  bool input[8];
  std::copy(m_bitInput, m_bitInput + 8, input);
  int ranges[kMcChannels];
  std::copy(m_ranges, m_ranges + kMcChannels, ranges);
  if (items.empty()) {
    std::fill(input, input + 8, true);
    std::fill(ranges, ranges + kMcChannels, kDefaultRange);
  }
  for (const std::string& item : items) {
    if (At(item, 0) == 'D') {
      ReadBitItem(item, input);
    } else if (At(item, 0) == 'R') {
      const int channel = RangeChannel(item);
      if (channel < kMcChannels) ranges[channel] = RangeCode(k1608Ranges, RangeText(item));
    }
  }
  // An empty text reports a change even when all bits were inputs already.
  return ConfigureBits(input, ranges) || items.empty();
}

// USB-TEMP

void CMCDAQBoardUSBTEMP::ReadAnalog() {
  IMcUniversalLibrary& ul = McUniversalLibrary();
  for (int ch = 0; ch < kMcChannels; ++ch) {
    float value = 0.0f;
    // Voltage mode moves only channels 4..7 to voltage reads with their ranges; 0..3 are still
    // read as temperatures with their scales. A failed read keeps the last value.
    if (m_voltageMode && ch > 3)
      m_lastError = ul.cbVIn(m_board, ch, m_ranges[ch], &value, 0);
    else
      m_lastError = ul.cbTIn(m_board, ch, m_scales[ch], &value, 0);
    if (m_lastError == 0) m_analog[ch] = value;
  }
}

void CMCDAQBoardUSBTEMP::SetDigitalBit(int bit, bool state) {
  if (bit < 0 || bit >= 8) return;
  McUniversalLibrary().cbDBitOut(m_board, kAuxPort, bit, state ? 1 : 0);
}

// Scales, ranges and mode are only stored, since ReadAnalog uses them at each read. The answer
// covers bit directions alone.
bool CMCDAQBoardUSBTEMP::ConfigureChannels(const bool* input, const int* scales, const int* ranges, bool voltageMode) {
  const bool changed = ConfigureBitDirections(input);
  std::copy(scales, scales + kMcChannels, m_scales);
  std::copy(ranges, ranges + kMcChannels, m_ranges);
  m_voltageMode = voltageMode;
  return changed;
}

bool CMCDAQBoardUSBTEMP::ApplyConfiguration(const std::string& text) {
  const std::vector<std::string> items = SplitConfigItems(text);
  bool input[8];
  std::copy(m_bitInput, m_bitInput + 8, input);
  int ranges[kMcChannels], scales[kMcChannels];
  std::copy(m_ranges, m_ranges + kMcChannels, ranges);
  std::copy(m_scales, m_scales + kMcChannels, scales);
  // Unlike the other settings, this one does not start from the current state, so a text without V
  // turns voltage mode off.
  bool voltageMode = false;
  if (items.empty()) {
    std::fill(input, input + 8, true);
    std::fill(ranges, ranges + kMcChannels, kDefaultRange);
    std::fill(scales, scales + kMcChannels, 0);
  }
  for (const std::string& item : items) {
    switch (At(item, 0)) {
      case 'D':
        ReadBitItem(item, input);
        break;
      case 'V':
        voltageMode = true;
        break;
      case 'S': {
        const int channel = DecimalFrom(item, 2);
        if (channel < 0 || channel >= kMcChannels) break;
        const char letter = At(item, 1);
        // "SK5" sets channel 5 to code 2; a letter other than F, K, V or N gives 0.
        scales[channel] = letter == 'F' ? 1 : letter == 'K' ? 2 : letter == 'V' ? 4 : letter == 'N' ? 5 : 0;
        break;
      }
      case 'R': {
        const int channel = RangeChannel(item);
        if (channel >= 4 && channel < kMcChannels) ranges[channel] = RangeCode(kTempRanges, RangeText(item));
        break;
      }
      default:
        break;
    }
  }
  return ConfigureChannels(input, scales, ranges, voltageMode) || items.empty();
}
