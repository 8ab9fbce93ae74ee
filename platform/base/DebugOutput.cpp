#include "platform/base/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_sinkMutex;
DebugSink g_sink;

void DefaultSink(const std::string& text) {
  static const bool enabled = std::getenv("TW_DEBUG_OUTPUT") != nullptr;
  if (enabled) {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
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
