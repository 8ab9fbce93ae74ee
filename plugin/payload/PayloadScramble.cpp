/*
 * Applies and undoes a position-dependent byte transform in place; both directions must be given
 * the same position for the same byte.
 */
#include "plugin/payload/PayloadScramble.h"

namespace payload {

const uint8_t kScrambleTable[16] = {0x5A, 0xC3, 0x17, 0x8E, 0x64, 0xB9, 0x2D, 0xF0,
                                    0x71, 0x0B, 0xE6, 0x48, 0x9F, 0x35, 0xD2, 0xAC};

void ScrambleBytes(uint8_t* data, size_t size, size_t position) {
  for (size_t k = 0; k < size; ++k) {
    size_t i = position + k;
    data[k] = static_cast<uint8_t>((data[k] ^ kScrambleTable[i % 16]) + (i % 251));
  }
}

void UnscrambleBytes(uint8_t* data, size_t size, size_t position) {
  for (size_t k = 0; k < size; ++k) {
    size_t i = position + k;
    // The steps of scrambling are undone in reverse order, and the inner cast wraps the difference
    // to a byte before the XOR.
    data[k] = static_cast<uint8_t>(static_cast<uint8_t>(data[k] - (i % 251)) ^ kScrambleTable[i % 16]);
  }
}

}  // namespace payload
