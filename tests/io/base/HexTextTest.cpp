#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "io/base/HexText.h"

namespace {

// What a "%X" scan of the pair alone gives, cut to a byte; 0 where it reads nothing.
uint8_t ScanPair(char a, char b) {
  const char pair[3] = {a, b, 0};
  unsigned value = 0;
  if (std::sscanf(pair, "%X", &value) != 1) return 0;
  return static_cast<uint8_t>(value);
}

}  // namespace

TEST(HexText, EveryPairReadsAsTheScanReadsIt) {
  const std::string chars = "0123456789abcdefABCDEFgGzZxX+- \t.";
  for (char a : chars) {
    for (char b : chars) {
      const char pair[2] = {a, b};
      uint8_t byte = 0x5A;
      HexTextToBytes(pair, 1, &byte);
      EXPECT_EQ(byte, ScanPair(a, b)) << "pair '" << a << b << "'";
    }
  }
}

TEST(HexText, MessagesAndTheirText) {
  const std::string text = "48656C6C6F0aFF";
  uint8_t bytes[7];
  HexTextToBytes(text.data(), 7, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "Hello");
  EXPECT_EQ(bytes[5], 0x0A);
  EXPECT_EQ(bytes[6], 0xFF);
  EXPECT_EQ(BytesToHexText(bytes, 7), "48656C6C6F0AFF");
  // Pairs without a digit give 0 whatever the buffer held.
  uint8_t stale[2] = {0x77, 0x77};
  HexTextToBytes("zzQQ", 2, stale);
  EXPECT_EQ(stale[0], 0);
  EXPECT_EQ(stale[1], 0);
}
