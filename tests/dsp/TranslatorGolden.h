#pragma once
// Helpers of the translator's golden-text tests.
#include <string>

#include "platform/mfc/CString.h"

namespace dsptest {

// The text with every "\n" written as CR LF, as the translator ends its lines.
std::string Crlf(const std::string& text);

// Translates code and returns the assembler text.
std::string Translate(const std::string& code);

// Assembles text for 64-bit code; the debug output's error lines (empty when it assembled).
std::string AssembleErrors(const std::string& text);

}  // namespace dsptest
