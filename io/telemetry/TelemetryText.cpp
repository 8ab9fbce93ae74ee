/*
 * Turns one copied sample into text by walking the variable headers in the live mapping and
 * reading the values from the sample. ElementSize gives the byte width on which both the bounds
 * check and the array stride rest, and FormatValue prints one element once that check has passed.
 * Because the values come from the copy, the writer cannot change them during formatting.
 */
#include "io/telemetry/TelemetryText.h"

#include <cstring>

#include "platform/mfc/CString.h"

namespace TL = TelemetryLayout;

namespace {

// Zero marks an unknown type and makes the caller skip the variable.
int64_t ElementSize(int32_t type) {
  switch (type) {
    case kTelemetryChar:
    case kTelemetryBool: return 1;
    case kTelemetryInt:
    case kTelemetryBitField:
    case kTelemetryFloat: return 4;
    case kTelemetryDouble: return 8;
    default: return 0;
  }
}

// memcpy is used because a value may lie at an unaligned address. Character variables are handled
// by the caller, which leaves only doubles for the default case.
std::string FormatValue(int32_t type, const uint8_t* at) {
  int32_t i = 0;
  float f = 0;
  double d = 0;
  switch (type) {
    case kTelemetryBool: return FormatCLocale("%d", *at);
    case kTelemetryInt: std::memcpy(&i, at, 4); return FormatCLocale("%d", i);
    case kTelemetryBitField: std::memcpy(&i, at, 4); return FormatCLocale("0x%08x", static_cast<unsigned>(i));
    case kTelemetryFloat: std::memcpy(&f, at, 4); return FormatCLocale("%0.2f", static_cast<double>(f));
    default: std::memcpy(&d, at, 8); return FormatCLocale("%0.2f", d);
  }
}

}  // namespace

std::string FormatTelemetryText(const CTelemetryView& view, const std::vector<uint8_t>& sample) {
  std::string text = "{\r\n";
  int32_t count = 0, headers = 0;
  bool first = true;
  if (view.ReadI32(TL::kVarCount, &count) && view.ReadI32(TL::kVarHeaderOffset, &headers)) {
    for (int64_t n = 0; n < count; ++n) {
      const int64_t entry = headers + n * static_cast<int64_t>(TL::kVarHeaderSize);
      // Entries lie at rising offsets, so once one passes the end the later ones would too.
      if (!view.Holds(entry, TL::kVarHeaderSize)) break;
      const auto at = static_cast<size_t>(entry);
      int32_t type = 0, offset = 0, elements = 0;
      view.ReadI32(at, &type);
      view.ReadI32(at + 4, &offset);
      view.ReadI32(at + 8, &elements);
      const int64_t size = ElementSize(type);
      // Six floats at offset 100 need a sample of at least 124 bytes.
      if (size == 0 || elements < 1 || offset < 0 ||
          static_cast<int64_t>(offset) + size * elements > static_cast<int64_t>(sample.size())) {
        continue;
      }
      const char* name = reinterpret_cast<const char*>(view.At(at + TL::kVarName));
      const std::string varName(name, strnlen(name, TL::kNameBytes));
      // Written before an entry rather than after it, so skipped variables leave no stray comma.
      if (!first) text += ",\r\n";
      first = false;
      text += "\"" + varName + "\"=>";
      const uint8_t* values = sample.data() + offset;
      if (type == kTelemetryChar) {
        const char* chars = reinterpret_cast<const char*>(values);
        text.append(chars, strnlen(chars, static_cast<size_t>(elements)));
      } else if (elements == 1) {
        text += FormatValue(type, values);
      } else {
        text += "[";
        for (int32_t k = 0; k < elements; ++k) {
          if (k) text += ", ";
          text += FormatValue(type, values + size * k);
        }
        text += "]";
      }
    }
  }
  return text + "\r\n}\r\n";
}
