#pragma once
// The byte scramble applied to schematic items of a payload (and, optionally, to a schematic
// container). It is obfuscation only: it keeps casual viewers from reading the schematic bytes
// and gives no protection at all, since the transform is fixed and documented here.
//
// Byte i of an item (i counted from the item's first byte) becomes
//   scrambled = ((plain XOR kScrambleTable[i mod 16]) + (i mod 251)) mod 256
// and is restored by
//   plain = ((scrambled - (i mod 251)) mod 256) XOR kScrambleTable[i mod 16].
// The length never changes.
#include <cstddef>
#include <cstdint>

namespace payload {

extern const uint8_t kScrambleTable[16];

// position is the index of data[0] within the item, so an item can be handled in pieces.
void ScrambleBytes(uint8_t* data, size_t size, size_t position = 0);
void UnscrambleBytes(uint8_t* data, size_t size, size_t position = 0);

}  // namespace payload
