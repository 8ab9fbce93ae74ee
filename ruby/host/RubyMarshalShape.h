#pragma once
// Checks the shape of Marshal data before the interpreter loads it. The interpreter's loader
// recurses once per nested value on the machine stack and sizes arrays, hashes and objects by the
// counts in the data before reading their elements, so stored state could exhaust the stack or
// the memory of the process. The check walks the data without recursion and refuses nesting
// deeper than a bound and any count or length that the bytes left cannot hold.
#include <cstddef>
#include <cstdint>
#include <string>

// Values may nest this deep (the outermost value is depth 1).
constexpr int kMarshalMaxNesting = 1000;

// An empty text when the data has the shape the loader can read within the bounds, else why not.
// Only the framing is checked (major version 4, every value's extent); what the values mean is
// left to the loader. Data after the first value is allowed, as the loader allows it.
std::string CheckMarshalShape(const uint8_t* data, size_t size, int maxNesting = kMarshalMaxNesting);
