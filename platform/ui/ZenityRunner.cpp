#include "platform/ui/ZenityRunner.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ui/UiLoop.h"

extern char** environ;

namespace {

std::mutex g_zenityProgramMutex;
std::string g_zenityProgram;

std::string ZenityProgramPath() {
  std::lock_guard<std::mutex> lock(g_zenityProgramMutex);
  return g_zenityProgram.empty() ? std::string("/usr/bin/zenity") : g_zenityProgram;
}

struct ZenityFd {
  int fd = -1;
  ~ZenityFd() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Lets the UI loop run its posted work, timers and painting while the dialog is open.
void TurnUiLoopWhileZenityRuns() {
  UiLoop& loop = UiLoop::Instance();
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

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  ZenityFd readEnd{pipeFds[0]};
  ZenityFd writeEnd{pipeFds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  // Toolkit warnings on standard error are not part of the answer.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  writeEnd.Close();
  if (rc != 0) return std::nullopt;

  std::string output;
  char buffer[4096];
  for (;;) {
    pollfd p{readEnd.fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 30);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      TurnUiLoopWhileZenityRuns();
      continue;
    }
    ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  readEnd.Close();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}
