#pragma once
// One LabJack U3 through the installed driver: twenty flexible lines (0..19), two DACs, two timers,
// two counters and the internal temperature sensor. Lines from the pin offset on belong to the
// enabled timers, then the counters. Main thread only; the mutex guards the reset requests and
// the stored timer and counter configuration.
#include <cstdint>
#include <mutex>

constexpr int kLabJackLines = 20;
constexpr int kLabJackAnalogLines = 16;
constexpr uint32_t kLabJackAllInputs = 0xFFFFF;

// Timers and counters as a timer text and a counter count ask for them.
struct LabJackTimerSetup {
  int timerCount = 0;    // 0..2
  int counterCount = 0;  // 0..2
  int pinOffset = 4;     // 4..8
  int clockBase = 20;
  int clockDivisor = 0;
  bool divisorFlag = false;
  int modes[2] = {};
  double values[2] = {};
};

class CLabJackDevice {
 public:
  explicit CLabJackDevice(uint32_t defaultAnalogMask) : m_analogMask(defaultAnalogMask) {
    for (int16_t& n : m_negative) n = 31;
  }

  bool Open(const char* address);
  void Close() {
    m_open = false;
    m_handle = 0;
  }
  bool IsOpen() const { return m_open; }
  bool HasHandle() const { return m_handle != 0; }

  void ConfigureLines(uint32_t analogMask, uint32_t inputMask, const int16_t* negative16);
  void ConfigureTimersCounters(const LabJackTimerSetup& setup);
  void Poll();

  bool GetAnalogValue(int line, float* value) const;
  bool GetDigitalState(int line, bool* state) const;
  float GetTemperature() const { return m_temperature; }
  bool GetTimerCounterValue(int index, int* value) const;
  void SetAnalogOutput(int dac, float volts);
  void SetDigitalOutput(int line, bool state);
  void RequestTimerCounterReset(bool timer0, bool timer1, bool counter0, bool counter1);

  uint32_t InputMask() const { return m_inputMask; }
  uint32_t AnalogMask() const { return m_analogMask; }
  int16_t NegativeChannel(int line) const { return m_negative[line]; }
  bool IsInput(int line) const { return (m_inputMask >> line) & 1u; }
  bool IsAnalog(int line) const { return (m_analogMask >> line) & 1u; }
  int TimerCount() const { return m_timerCount; }
  int CounterCount() const { return m_counterCount; }
  int PinOffset() const { return m_pinOffset; }
  bool DivisorFlag() const { return m_divisorFlag; }
  // A line that a timer or counter uses: never read as analogue or digital.
  bool IsTimerCounterLine(int line) const {
    return line >= m_pinOffset && line < m_pinOffset + m_timerCount + m_counterCount;
  }
  // The index (0, 1 timers; 2, 3 counters) of the value a timer or counter line carries; -1 else.
  int TimerCounterIndexOfLine(int line) const;

 private:
  int m_handle = 0;
  bool m_open = false;
  bool m_reset[4] = {};
  uint8_t m_digital[kLabJackLines] = {};
  float m_analog[kLabJackLines] = {};
  float m_temperature = 0.0f;
  int16_t m_negative[kLabJackLines];
  uint32_t m_inputMask = kLabJackAllInputs;
  uint32_t m_analogMask;
  int m_timerCount = 0;
  int m_counterCount = 0;
  int m_pinOffset = 4;
  int m_tcValues[4] = {};
  bool m_divisorFlag = false;
  std::mutex m_mutex;
};
