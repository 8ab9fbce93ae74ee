/*
 * Four plain fields that compare member by member and start as the all-zero GUID.
 */
#pragma once
// The platform's 16-byte GUID record.
#include <cstdint>

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  bool operator==(const GUID&) const = default;
};
static_assert(sizeof(GUID) == 16, "GUID layout");
