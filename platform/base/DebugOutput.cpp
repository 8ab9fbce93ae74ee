#include "platform/base/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_sinkMutex;
DebugSink g_sink;

// Each text is one message: written whole, as a line of its own (a text without its line end gets
// one), so that it never runs into the next output.
void DefaultSink(const std::string& text) {
  static const bool enabled = std::getenv("TW_DEBUG_OUTPUT") != nullptr;
  if (!enabled || text.empty()) return;
  if (text.back() == '\n') {
    std::fwrite(text.data(), 1, text.size(), stderr);
    return;
  }
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

void DebugOutput(const std::string& text) {
  DebugSink sink;
  {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    sink = g_sink;
  }
  if (sink) {
    sink(text);
  } else {
    DefaultSink(text);
  }
}

DebugSink SetDebugSink(DebugSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  DebugSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}
