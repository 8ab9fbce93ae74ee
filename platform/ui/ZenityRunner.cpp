/*
 * Runs the zenity program for a dialog and returns what it printed. RunZenity first checks that a
 * display and the program exist, then waits for the process while a callback keeps the UI loop
 * turning.
 */
#include "platform/ui/ZenityRunner.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "platform/base/Process.h"
#include "platform/ui/UiLoop.h"

namespace {

std::mutex g_zenityProgramMutex;
std::string g_zenityProgram;

std::string ZenityProgramPath() {
  std::lock_guard<std::mutex> lock(g_zenityProgramMutex);
  // Returned by value, so the path stays valid after the lock is released; an empty setting
  // selects the default.
  return g_zenityProgram.empty() ? std::string("/usr/bin/zenity") : g_zenityProgram;
}

// Lets the UI loop run its posted work, timers and painting while the dialog is open.
void TurnUiLoopWhileZenityRuns() {
  UiLoop& loop = UiLoop::Instance();
  // Skipped off the UI thread or when no loop runs, as the work belongs to that thread.
  if (loop.IsRunning() && loop.IsUiThread()) loop.RunPending(64);
}

}  // namespace

void SetZenityProgram(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_zenityProgramMutex);
  g_zenityProgram = path;
}

bool ZenityAvailable() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  std::string program = ZenityProgramPath();
  return !program.empty() && program[0] == '/' && ::access(program.c_str(), X_OK) == 0;
}

std::optional<std::string> RunZenity(const std::vector<std::string>& args) {
  if (!ZenityAvailable()) return std::nullopt;
  const std::string program = ZenityProgramPath();

  // Toolkit warnings on standard error are not part of the answer.
  ProcessResult result = RunProcess(program, args, std::string(), TurnUiLoopWhileZenityRuns, true);
  // Zenity exits with a nonzero status on Cancel, so a cancelled dialog and a failed start both
  // give nullopt, while an accepted empty answer gives an empty string.
  if (!result.started || result.exitStatus != 0) return std::nullopt;
  std::string output = std::move(result.output);
  // Only the one newline that ends the output is removed.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}
