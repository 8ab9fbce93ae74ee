/*
 * Drives one LabJack U3 through the UD driver and keeps the last values read from it. Open must
 * succeed first, since the methods that configure, poll or write do nothing while m_handle is 0.
 * The configure methods store the role of the lines, Poll reads what those roles call for, and the
 * getters return the stored values without a driver call. Timers and counters share one index
 * order throughout: timers 0 and 1, then counters 0 and 1 as 2 and 3.
 */
#include "io/daq/LabJackDevice.h"

#include <algorithm>
#include <cmath>

#include "io/daq/LabJackUD.h"

namespace {
// Driver constants: device type U3, USB connection; I/O types and special channels.
constexpr int kU3 = 3, kUsb = 1;
constexpr int kPinConfigurationReset = 2017, kAnalogEnablePort = 2015;
constexpr int kGetAinDiff = 15, kGetDigitalBit = 30, kGetAin = 10, kTemperatureChannel = 30;
// The sensor's reading in kelvin becomes degrees Celsius by this offset (the device's own rounding).
constexpr double kKelvinOffset = 273.0;
}  // namespace

bool CLabJackDevice::Open(const char* address) {
  ILabJackUD* ud = LabJackDriver();
  if (!m_open && ud) {
    // Without an address the driver is asked for the first U3 it finds.
    const bool any = !address || !*address;
    int handle = 0;
    m_open = ud->OpenLabJack(kU3, kUsb, any ? "1" : address, any ? 1 : 0, &handle) == 0;
    m_handle = m_open ? handle : 0;
  }
  // The pin reset also runs when the device was already open.
  if (m_open && m_handle != 0 && ud) ud->ePut(m_handle, kPinConfigurationReset, 0, 0.0, 0);
  return m_open;
}

// negative16 must hold sixteen entries, one for each line that can be analogue.
void CLabJackDevice::ConfigureLines(uint32_t analogMask, uint32_t inputMask, const int16_t* negative16) {
  ILabJackUD* ud = LabJackDriver();
  if (!m_handle || !ud) return;
  m_analogMask = analogMask;
  m_inputMask = inputMask;
  std::copy(negative16, negative16 + kLabJackAnalogLines, m_negative);
  ud->ePut(m_handle, kAnalogEnablePort, 0, static_cast<double>(analogMask), kLabJackAnalogLines);
}

void CLabJackDevice::ConfigureTimersCounters(const LabJackTimerSetup& s) {
  ILabJackUD* ud = LabJackDriver();
  if (!m_handle || !ud) return;
  const int enableTimers[2] = {0 < s.timerCount, 1 < s.timerCount};
  int enableCounters[2] = {0 < s.counterCount, 1 < s.counterCount};
  if (s.divisorFlag) {
    // A divided clock takes counter 0: only counter 1 runs.
    enableCounters[0] = 0;
    enableCounters[1] = s.counterCount == 1;
  }
  uint32_t mask = m_analogMask;
  for (int line = s.pinOffset; line < s.pinOffset + s.timerCount + s.counterCount; ++line) mask &= ~(1u << line);
  mask &= kLabJackAllInputs;
  m_analogMask = mask;
  ud->ePut(m_handle, kAnalogEnablePort, 0, static_cast<double>(mask), kLabJackAnalogLines);
  ud->eTCConfig(m_handle, enableTimers, enableCounters, s.pinOffset, s.clockBase, s.clockDivisor, s.modes, s.values,
                0, 0);
  // The lock covers the stored setup, not the driver calls above.
  std::lock_guard<std::mutex> hold(m_mutex);
  m_counterCount = s.counterCount;
  m_divisorFlag = s.divisorFlag;
  m_timerCount = s.timerCount;
  m_pinOffset = s.pinOffset;
}

void CLabJackDevice::Poll() {
  ILabJackUD* ud = LabJackDriver();
  if (!m_handle || !ud) return;
  struct Request {
    int type, channel;
  };
  Request requests[kLabJackLines + 1];
  int count = 0;
  for (int n = 0; n < kLabJackLines; ++n) {
    // Outputs and timer or counter lines are not requested, so their stored states stay as they
    // were.
    if (IsTimerCounterLine(n) || !IsInput(n)) continue;
    if (n < kLabJackAnalogLines && IsAnalog(n)) {
      ud->AddRequest(m_handle, kGetAinDiff, n, 0.0, m_negative[n], 0.0);
      requests[count++] = {kGetAinDiff, n};
    } else {
      ud->AddRequest(m_handle, kGetDigitalBit, n, 0.0, 0, 0.0);
      requests[count++] = {kGetDigitalBit, n};
    }
  }
  ud->AddRequest(m_handle, kGetAin, kTemperatureChannel, 0.0, 0, 0.0);
  requests[count++] = {kGetAin, kTemperatureChannel};
  // GoOne carries out the queued requests together; the results are then fetched by the same pairs
  // of type and channel.
  ud->GoOne(m_handle);
  for (int k = 0; k < count; ++k) {
    double value = 0.0;
    // A failed read keeps the previous value.
    if (ud->GetResult(m_handle, requests[k].type, requests[k].channel, &value) != 0) continue;
    const int n = requests[k].channel;
    if (requests[k].type == kGetAinDiff) {
      m_analog[n] = static_cast<float>(value);
    } else if (requests[k].type == kGetDigitalBit) {
      m_digital[n] = value == 1.0 ? 1 : 0;
    } else {
      m_temperature = static_cast<float>(value - kKelvinOffset);
    }
  }
  if (m_timerCount <= 0 && m_counterCount <= 0) return;
  int reset[4];
  {
    // Copying and clearing in one locked step passes each reset request on once, and leaves the
    // lock free during the driver call.
    std::lock_guard<std::mutex> hold(m_mutex);
    for (int k = 0; k < 4; ++k) {
      reset[k] = m_reset[k];
      m_reset[k] = false;
    }
  }
  const int readTimers[2] = {0 < m_timerCount, 1 < m_timerCount};
  int readCounters[2] = {0 < m_counterCount, 1 < m_counterCount};
  // Must match ConfigureTimersCounters: behind a divided clock the only counter that runs is
  // counter 1.
  if (m_divisorFlag) {
    readCounters[0] = 0;
    readCounters[1] = m_counterCount > 0;
  }
  double timers[2] = {}, counters[2] = {};
  if (ud->eTCValues(m_handle, readTimers, reset, readCounters, reset + 2, timers, counters, 0, 0) != 0) return;
  const double values[4] = {timers[0], timers[1], counters[0], counters[1]};
  for (int k = 0; k < 4; ++k) {
    // Truncated toward zero; values beyond the int range (no device gives them) saturate.
    const double v = std::trunc(values[k]);
    m_tcValues[k] = std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
  }
}

int CLabJackDevice::TimerCounterIndexOfLine(int line) const {
  if (!IsTimerCounterLine(line)) return -1;
  const int k = line - m_pinOffset;
  if (k < m_timerCount) return k;
  const int index = 2 + (k - m_timerCount) + (m_divisorFlag ? 1 : 0);
  return index <= 3 ? index : -1;
}

// False leaves *value untouched and means that the line is not an analogue input.
bool CLabJackDevice::GetAnalogValue(int line, float* value) const {
  if (line < 0 || line >= kLabJackAnalogLines || !IsInput(line) || !IsAnalog(line)) return false;
  *value = m_analog[line];
  return true;
}

bool CLabJackDevice::GetDigitalState(int line, bool* state) const {
  if (line < 0 || line >= kLabJackLines || !IsInput(line) || IsAnalog(line)) return false;
  *state = m_digital[line] != 0;
  return true;
}

bool CLabJackDevice::GetTimerCounterValue(int index, int* value) const {
  if (index < 0 || index > 3) return false;
  *value = m_tcValues[index];
  return true;
}

// The voltage is held to 0..5: 7.5 goes out as 5 V and -1 as 0 V.
void CLabJackDevice::SetAnalogOutput(int dac, float volts) {
  ILabJackUD* ud = LabJackDriver();
  if (!m_handle || !ud) return;
  // NaN goes out as 0 V, like any voltage below the range.
  const float v = volts > 0.0f ? std::min(volts, 5.0f) : 0.0f;
  ud->eDAC(m_handle, dac, v, 0, 0, 0);
}

void CLabJackDevice::SetDigitalOutput(int line, bool state) {
  ILabJackUD* ud = LabJackDriver();
  // Lines configured as inputs are refused, which keeps a write from driving them.
  if (!m_handle || !ud || line < 0 || line >= kLabJackLines || IsInput(line)) return;
  ud->eDO(m_handle, line, state ? 1 : 0);
}

void CLabJackDevice::RequestTimerCounterReset(bool timer0, bool timer1, bool counter0, bool counter1) {
  if (!m_handle) return;
  std::lock_guard<std::mutex> hold(m_mutex);
  // Requests add up until the next poll takes them, so a later one does not cancel an earlier one.
  m_reset[0] |= timer0;
  m_reset[1] |= timer1;
  m_reset[2] |= counter0;
  m_reset[3] |= counter1;
}
