/*
 * Runs a child program with its output tied to a pipe, reads that pipe until it ends, then
 * collects the exit status. Reading comes before waiting, because a child facing a full pipe would
 * block and never exit.
 */
#include "platform/base/Process.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Closes a descriptor once, on scope exit or on demand.
struct Fd {
  int fd = -1;
  ~Fd() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder, const std::function<void()>& idle, bool dropErrors) {
  ProcessResult result;
  if (program.empty()) return result;

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  Fd readEnd{pipeFds[0]};
  Fd writeEnd{pipeFds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the child in this order. Descriptors made by dup2 survive the exec, while
  // the close-on-exec pipe originals do not.
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  if (dropErrors)
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 2);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never report the end of the output.
  writeEnd.Close();
  if (rc != 0) return result;
  result.started = true;

  char buffer[4096];
  for (;;) {
    pollfd p{readEnd.fd, POLLIN, 0};
    // Without idle there is nothing to do between pieces of output, so the wait has no time limit.
    int ready = ::poll(&p, 1, idle ? 50 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (idle) idle();
      continue;
    }
    ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that every holder of the write end has closed it, including any process the child
    // started that inherited it.
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
    if (idle) idle();
  }
  readEnd.Close();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
