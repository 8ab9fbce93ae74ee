/*
 * Starts the configured opener, or the first xdg-open found along PATH, with the target as its one
 * argument, then polls briefly for its exit. An exit within the wait decides the result by its
 * status; a longer run counts as success and is left to a background thread.
 */
#include "platform/ui/dialogs/ShellOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::mutex g_openerLock;
std::string g_program;

constexpr auto kWait = std::chrono::milliseconds(3000);

std::string FindOpener() {
  const char* path = std::getenv("PATH");
  // An unset or empty PATH is replaced by the usual system folders.
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(at, end - at);
    at = end + 1;
    if (dir.empty() || dir[0] != '/') continue;  // only absolute folders
    std::string candidate = dir + "/xdg-open";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

}  // namespace

void SetShellOpenProgram(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_openerLock);
  g_program = path;
}

bool ShellOpen(const std::string& target, const std::string& workingFolder) {
  if (target.empty() || target[0] == '-') return false;
  std::string program;
  {
    std::lock_guard<std::mutex> lock(g_openerLock);
    // Copied under the lock, so the search and the wait do not block SetShellOpenProgram.
    program = g_program;
  }
  if (program.empty()) program = FindOpener();
  if (program.empty() || program[0] != '/') return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The folder changes in the child alone; this process keeps its own, and a relative target is
  // resolved against the new one.
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // The argument vector must end with a null pointer and borrows both strings, which outlive the
  // spawn call.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  // The opener usually hands over and ends at once; one that stays (a browser run in the
  // foreground) counts as started and is reaped in the background.
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Without this waitpid the ended child would stay a zombie; pid is captured by value because the
  // thread outlives this call.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}
