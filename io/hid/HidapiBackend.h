#pragma once
// The hidapi back end (hidraw), and how what it reads becomes an input report's data.
#include <cstddef>
#include <cstdint>

#include "io/hid/HidBackend.h"

IHidBackend& HidapiBackend();

// An input report as hidapi read it, made into the form the device layer takes (report id first,
// at most 65 bytes): a device that numbers its reports gives the id first already; an unnumbered
// report arrives without one, so id 0 is put before its data. Answers the count in out, or the
// read's own result when it is 0 or negative.
int HidReadToReport(const uint8_t* bytes, int count, bool numbered, uint8_t out[65]);

// Whether a HID report descriptor declares report ids (a Report ID item, tag 0x85).
bool HidDescriptorNumbersReports(const uint8_t* descriptor, size_t size);
