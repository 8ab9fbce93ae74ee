#pragma once
// The LabJack components' configuration texts. Line text items: "D" + 'I' (input) or another
// character (output) + line number for a digital line; an item with '-' makes line (text between
// its third character and the '-', at most 15) an analogue input read against the negative channel
// after the '-' ("SP" 32, "SE" 31, "VR" 30, else its number); any other item makes the line whose
// number follows its first two characters, when at most 15, an analogue input. Timer text: timer
// count, clock ("48", "4", "12", "1", with "/divisor"), then mode and value per timer.
#include <cstdint>
#include <string>

#include "io/daq/LabJackDevice.h"

struct LabJackLineMasks {
  uint32_t input = kLabJackAllInputs;
  uint32_t analog = 0;
  int16_t negative[kLabJackAnalogLines] = {};
};

// Applies the items of text to the masks and negative channels; a text without items restores
// every line to an input and the analogue mask to defaultAnalog. Line numbers outside the device's
// lines are ignored.
void ApplyLabJackLineText(const std::string& text, uint32_t defaultAnalog, LabJackLineMasks* masks);
// The timer and counter setup of a pin offset, a timer text and a counter count.
LabJackTimerSetup ParseLabJackTimerText(int pinOffset, const std::string& text, int counterCount);
// The driver's timer mode of a mode name given as the start of item (0 when none matches).
int LabJackTimerMode(const std::string& item);
