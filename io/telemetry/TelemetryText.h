#pragma once
// The telemetry text: every variable of a sample as "name"=>value, in header order. Variables whose
// header lies outside the mapping, whose type is unknown or whose values lie outside the sample
// are left out; names are read within their 32 bytes and character texts within their count.
#include <cstdint>
#include <string>
#include <vector>

#include "io/telemetry/TelemetryReader.h"

enum TelemetryVarType : int32_t {
  kTelemetryChar = 0,
  kTelemetryBool = 1,
  kTelemetryInt = 2,
  kTelemetryBitField = 3,
  kTelemetryFloat = 4,
  kTelemetryDouble = 5,
};

std::string FormatTelemetryText(const CTelemetryView& view, const std::vector<uint8_t>& sample);
