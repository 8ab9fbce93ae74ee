#pragma once
// The debug output channel ("ASM Code Error near: ..." and the like). Tests capture it.
#include <functional>
#include <string>

using DebugSink = std::function<void(const std::string&)>;

void DebugOutput(const std::string& text);
// Installs a sink and returns the previous one. An empty sink restores the default, which writes
// each text to stderr as a line of its own when TW_DEBUG_OUTPUT is set in the environment and
// drops the text otherwise.
DebugSink SetDebugSink(DebugSink sink);
