/*
 * Runs an external dialog program and turns its exit status and output into an optional string.
 * RunZenity first asks ZenityUnavailableReason, so no process is started without a display or an
 * executable program. While the process runs, a callback keeps the UI loop turning. The program
 * path is shared state, read and written under a mutex.
 */
#include "platform/ui/dialogs/ZenityRunner.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "platform/base/Process.h"
#include "platform/ui/window/UiLoop.h"

namespace {

std::mutex g_zenityProgramMutex;
std::string g_zenityProgram;

std::string ZenityProgramPath() {
  std::lock_guard<std::mutex> lock(g_zenityProgramMutex);
  return g_zenityProgram.empty() ? std::string("/usr/bin/zenity") : g_zenityProgram;
}

// Lets the UI loop run its posted work, timers and painting while the dialog is open.
void TurnUiLoopWhileZenityRuns() {
  UiLoop& loop = UiLoop::Instance();
  // Does nothing off the UI thread or without a running loop.
  if (loop.IsRunning() && loop.IsUiThread()) loop.RunPending(64);
}

}  // namespace

void SetZenityProgram(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_zenityProgramMutex);
  g_zenityProgram = path;
}

bool ZenityAvailable() { return ZenityUnavailableReason().empty(); }

std::string ZenityUnavailableReason() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "No X display is named (DISPLAY is not set), so the dialog program zenity cannot show it.";
  const std::string program = ZenityProgramPath();
  // A relative path counts as not installed, because PATH is not searched.
  if (program.empty() || program[0] != '/' || ::access(program.c_str(), X_OK) != 0)
    return "The dialog program zenity (" + program + ") is not installed: install the Debian package zenity.";
  return std::string();
}

std::optional<std::string> RunZenity(const std::vector<std::string>& args) { return RunZenity(args, nullptr); }

std::optional<std::string> RunZenity(const std::vector<std::string>& args, std::string* failure) {
  const std::string reason = ZenityUnavailableReason();
  if (!reason.empty()) {
    if (failure) *failure = reason;
    return std::nullopt;
  }
  const std::string program = ZenityProgramPath();

  // Toolkit warnings on standard error are not part of the answer.
  ProcessResult result = RunProcess(program, args, std::string(), TurnUiLoopWhileZenityRuns, true);
  // On Cancel *failure is left untouched, so a caller that wants to tell Cancel from a failure
  // should pass in an empty string.
  if (!result.started || result.exitStatus != 0) {
    // Status 1 is the user's Cancel; anything else is the program's failure.
    if (failure && (!result.started || result.exitStatus != 1))
      *failure = !result.started ? "The dialog program " + program + " could not be started."
                                 : "The dialog program " + program + " failed (exit status " +
                                       std::to_string(result.exitStatus) + ").";
    return std::nullopt;
  }
  std::string output = std::move(result.output);
  // Removes one newline at most: "a\n\n" becomes "a\n". Empty output with status 0 is still a
  // value, an empty string, and not nullopt.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}
