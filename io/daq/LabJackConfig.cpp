/*
 * Turns the LabJack configuration texts into line masks, negative channels and a timer setup,
 * without touching the device. Both parsers split their text with SplitConfigItems and read the
 * items by position or first characters; numbers out of range are skipped or clamped rather than
 * reported. The line parser changes masks passed in by the caller, while the timer parser builds a
 * new setup.
 */
#include "io/daq/LabJackConfig.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "io/daq/DaqText.h"

namespace {
// The line must lie in 0..31 for the shift to be defined; callers check it first.
void SetBit(uint32_t* mask, int line, bool on) {
  if (on)
    *mask |= 1u << line;
  else
    *mask &= ~(1u << line);
}

// Longer names first where one name begins another.
struct ModeName {
  const char* name;
  int mode;
};
constexpr ModeName kModes[] = {
    {"PWM16", 0},          {"PWM8", 1},           {"RISINGEDGES32", 2}, {"FALLINGEDGES32", 3},
    {"DUTYCYCLE", 4},      {"FIRMCOUNTERDEBOUNCE", 6}, {"FIRMCOUNTER", 5}, {"FREQOUT", 7},
    {"QUAD", 8},           {"TIMERSTOP", 9},      {"SYSTIMERLOW", 10},  {"SYSTIMERHIGH", 11},
    {"RISINGEDGES16", 12}, {"FALLINGEDGES16", 13},
};

// std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped here. Text
// without a number leaves 0.
double DecimalDouble(const std::string& text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  if (k < text.size() && text[k] == '+') ++k;
  double value = 0.0;
  std::from_chars(text.data() + k, text.data() + text.size(), value);
  return value;
}
}  // namespace

void ApplyLabJackLineText(const std::string& text, uint32_t defaultAnalog, LabJackLineMasks* m) {
  const std::vector<std::string> items = SplitConfigItems(text);
  if (items.empty()) {
    m->input = kLabJackAllInputs;
    m->analog = defaultAnalog;
    return;
  }
  for (const std::string& item : items) {
    if (!item.empty() && item[0] == 'D') {
      const int line = DecimalFrom(item, 2);
      if (line < 0 || line >= kLabJackLines) continue;
      SetBit(&m->analog, line, false);
      SetBit(&m->input, line, item.size() > 1 && item[1] == 'I');
      continue;
    }
    const size_t dash = item.find('-');
    if (dash != std::string::npos) {
      const int line = dash > 2 ? std::min(DecimalFrom(item.substr(0, dash), 2), kLabJackAnalogLines - 1) : 0;
      if (line < 0) continue;
      const std::string negative = item.substr(dash + 1);
      if (negative == "SP")
        m->negative[line] = 32;
      else if (negative == "SE")
        m->negative[line] = 31;
      else if (negative == "VR")
        m->negative[line] = 30;
      else if (!negative.empty())
        m->negative[line] = static_cast<int16_t>(std::clamp(DecimalFrom(negative, 0), -32768, 32767));
      SetBit(&m->analog, line, true);
      SetBit(&m->input, line, true);
      continue;
    }
    const int line = DecimalFrom(item, 2);
    if (line < 0 || line >= kLabJackAnalogLines) continue;
    SetBit(&m->analog, line, true);
    SetBit(&m->input, line, true);
  }
}

// FIRMCOUNTERDEBOUNCE has to be tried before FIRMCOUNTER, or it would return 5 instead of 6. No
// match gives 0, the same as PWM16.
int LabJackTimerMode(const std::string& item) {
  for (const ModeName& m : kModes) {
    if (StartsWith(item, m.name)) return m.mode;
  }
  return 0;
}

LabJackTimerSetup ParseLabJackTimerText(int pinOffset, const std::string& text, int counterCount) {
  LabJackTimerSetup s;
  s.pinOffset = std::clamp(pinOffset, 4, 8);
  s.counterCount = std::clamp(counterCount, 0, 2);
  const std::vector<std::string> items = SplitConfigItems(text);
  int timers = items.empty() ? 0 : std::min(DecimalFrom(items[0], 0), 2);
  // Each timer needs a mode and a value after the count and the clock, so the count drops until
  // the items suffice: a count of 2 with five items gives one timer.
  if (timers > 0) {
    while (timers > 0 && items.size() < static_cast<size_t>(2 + 2 * timers)) --timers;
    if (items.size() > 1) {
      const std::string& clock = items[1];
      const size_t slash = clock.size() > 1 ? clock.find('/', 1) : std::string::npos;
      const bool divided = slash != std::string::npos;
      if (divided && slash + 1 < clock.size()) {
        s.clockDivisor = std::clamp(DecimalFrom(clock, slash + 1), 0, 255);
        s.divisorFlag = true;
      }
      // The longer numbers are tested first, as "48" also starts with "4" and "12" with "1".
      // "48/10" gives clock base 26 and divisor 10.
      if (StartsWith(clock, "48"))
        s.clockBase = divided ? 26 : 22;
      else if (StartsWith(clock, "4"))
        s.clockBase = divided ? 24 : 20;
      else if (StartsWith(clock, "12"))
        s.clockBase = divided ? 25 : 21;
      else if (StartsWith(clock, "1"))
        s.clockBase = divided ? 23 : 20;
      else
        s.clockBase = 20;
    }
    for (int i = 0; i < timers; ++i) {
      s.modes[i] = LabJackTimerMode(items[2 + 2 * i]);
      s.values[i] = DecimalDouble(items[3 + 2 * i]);
    }
  }
  // A negative count would shorten the range of timer and counter lines and point their values
  // past the four the device has: it means no timer.
  s.timerCount = std::max(timers, 0);
  // A divided clock takes counter 0, which leaves one. With a count of 2, ConfigureTimersCounters
  // would enable neither counter.
  if (s.divisorFlag && s.counterCount > 1) s.counterCount = 1;
  return s;
}
