/*
 * Converts message text to the bytes that go out and formats the log lines about them; the
 * functions share no state.
 */
#include "io/net/NetMessages.h"

#include <algorithm>
#include <string>

#include "platform/base/DebugOutput.h"

#include "io/base/HexText.h"

std::vector<uint8_t> MessageBytes(const CString& text, bool hex, int limit) {
  const std::string& s = text.str();
  // In hex mode an odd last digit is dropped: 7 characters give 3 bytes, and a limit of 2 cuts
  // them to 2.
  const size_t count = std::min(hex ? s.size() / 2 : s.size(), static_cast<size_t>(limit));
  std::vector<uint8_t> bytes(count);
  if (hex) {
    HexTextToBytes(s.data(), count, bytes.data());
  } else {
    std::copy(s.begin(), s.begin() + static_cast<ptrdiff_t>(count), bytes.begin());
  }
  return bytes;
}

CString CountedLine(const char* verb, int count, const CString& text) {
  std::string line = verb;
  line += " " + std::to_string(count) + " bytes : \"";
  line += text.str();
  line += "\"";
  return CString(std::move(line));
}

CString UnsentLine(int messages, size_t bytes) {
  const std::string line = "Not sent: " + std::to_string(messages) + " messages (" + std::to_string(bytes) +
                           " bytes) did not leave before the socket closed";
  DebugOutput(line);
  return CString(line);
}
