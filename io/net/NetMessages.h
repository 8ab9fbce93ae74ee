#pragma once
// What the network components send and log: a message text as bytes (hexadecimal pairs in hex
// mode), and the "Received"/"Sent" log lines, which carry the text whole (zero bytes included).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

// The bytes of a message: its length, or half of it in hex mode, at most `limit`.
std::vector<uint8_t> MessageBytes(const CString& text, bool hex, int limit);
// "<verb> %d bytes : \"<text>\"" with the count given.
CString CountedLine(const char* verb, int count, const CString& text);
// The line that reports sends that were made (and fired "sent") but whose bytes never left
// before the socket closed: "Not sent: %d messages (%zu bytes) did not leave before the socket
// closed". Also written to the debug output.
CString UnsentLine(int messages, size_t bytes);
