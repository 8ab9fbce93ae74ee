#pragma once
// Facts shared by the boundary primitives: the flag byte of a boundary's type state, the data
// types of the legacy boundary ids, and the flag bits of a resolved stream type.
#include <cstdint>

enum BoundaryFlags : uint8_t {
  BF_FixedType = 0x01,
  BF_GenericStream = 0x02,
  BF_GenericStreamBoolean = 0x04,
  BF_GenericStreamDouble = 0x08,
};

// The data type of a legacy input (output) boundary id; -1 for 138 (139) and for ids that are none.
int LegacyInputBoundaryType(int typeId);
int LegacyOutputBoundaryType(int typeId);
// Legacy data type ids of old files: 26 -> Poly, 19 -> none, 10 -> FloatArray.
int MapStoredDataType(int type);
// 0x02 for a float stream type, 0x04 for a boolean one, 0x08 for a double one, else 0.
uint8_t StreamFlagBitsOf(int type);
// The flag byte a chosen type gives: 0 Template, 1 concrete, 3 Stream, 5 StreamBoolean, 9 StreamDouble.
uint8_t FlagsForChosenType(int type);
// The generic stream type remembered by the flag bits (39, 44 or 45), 0 for none.
int GenericStreamTypeOf(uint8_t flags);
// True when the fixed bit is set and the type is a concrete stream type not marked generic.
bool IsFixedStreamType(int type, uint8_t flags);
// Splits "label\ndescription" (a backslash and an n); an empty description becomes "<0>".
void SplitBoundaryLabel(const char* text, class CString& label, class CString& description);
