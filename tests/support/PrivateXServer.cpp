#include "tests/support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace twtest {

PrivateXServer::PrivateXServer(int width, int height) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fd = std::to_string(fds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  m_pid = fork();
  if (m_pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    // -noreset: the server goes on when its last client leaves instead of starting over, which
    // refuses the next client's connection meanwhile. -ardelay: keys never repeat, so that a key
    // held between a test's press and release on a loaded machine is one press.
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-ardelay", "100000",
          "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The server writes its display number and a newline once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (m_pid > 0 && poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (!number.empty()) m_display = ":" + number;
}

PrivateXServer::~PrivateXServer() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
}

namespace {

// Whether the window manager holds the window in a frame of its own.
bool Framed(Display* d, ::Window window) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  return parent != root;
}

}  // namespace

PrivateWindowManager::PrivateWindowManager(const std::string& display) {
  if (display.empty() || access("/usr/bin/openbox", X_OK) != 0) return;
  // Its settings and session files in a home of its own, removed with it.
  char folder[] = "/tmp/tw-wm-XXXXXX";
  if (!mkdtemp(folder)) return;
  m_home = folder;
  m_pid = fork();
  if (m_pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home + "/config").c_str(), 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  Display* d = m_pid > 0 ? XOpenDisplay(display.c_str()) : nullptr;
  if (!d) {
    Stop();
    return;
  }
  // Ready once it frames a window: a probe of ours, mapped again every 100 ms, since a window
  // manager that is still starting passes over the windows mapped meanwhile. Given up when it ends
  // first or takes longer than a loaded machine would.
  const ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto mapped = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::chrono::steady_clock::now() - mapped >= std::chrono::milliseconds(100)) {
      XUnmapWindow(d, probe);
      XMapWindow(d, probe);
      mapped = std::chrono::steady_clock::now();
    }
    XSync(d, False);
    if (Framed(d, probe)) {
      m_ready = true;
      break;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XDestroyWindow(d, probe);
  XCloseDisplay(d);
  if (!m_ready) Stop();
}

PrivateWindowManager::~PrivateWindowManager() { Stop(); }

void PrivateWindowManager::Stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  if (!m_home.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
    m_home.clear();
  }
}

}  // namespace twtest
