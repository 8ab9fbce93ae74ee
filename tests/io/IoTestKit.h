#pragma once
// The I/O test rig: the value test rig (a real engine, probes, PumpUntil on the real clock) and a
// peer process (python3 or socat) driven line by line through its standard input and output, every
// read bounded by a time-out.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"

extern char** environ;

class PeerProcess {
 public:
  // Starts the program (found along PATH) with its arguments; its standard error is dropped.
  explicit PeerProcess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~PeerProcess() {
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
    if (m_pid > 0) {
      // Its input closed, a peer ends by itself; one that does not within a second is ended.
      for (int k = 0; k < 100; ++k) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
        ::poll(nullptr, 0, 10);
      }
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  void Write(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(m_in, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void CloseInput() {
    if (m_in >= 0) ::close(m_in);
    m_in = -1;
  }
  // Bytes that arrived on its output within the time (all that is there once some arrived).
  std::string ReadSome(int ms) {
    std::string got;
    pollfd p{m_out, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return got;
    char buffer[65536];
    const ssize_t n = ::read(m_out, buffer, sizeof buffer);
    if (n > 0) got.assign(buffer, static_cast<size_t>(n));
    return got;
  }
  // Reads until `count` bytes arrived or the time is over.
  std::string ReadBytes(size_t count, int ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (m_buffer.size() < count && Clock::now() < end) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      m_buffer += ReadSome(static_cast<int>(left > 0 ? left : 0));
    }
    const std::string got = m_buffer.substr(0, count);
    m_buffer.erase(0, got.size());
    return got;
  }
  // One line (without its line end), or "" when none arrived in time.
  std::string ReadLine(int ms = 5000) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t at = m_buffer.find('\n');
      if (at != std::string::npos) {
        std::string line = m_buffer.substr(0, at);
        m_buffer.erase(0, at + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return std::string();
      const std::string more = ReadSome(static_cast<int>(left));
      if (more.empty() && Clock::now() >= end) return std::string();
      m_buffer += more;
    }
  }
  // A command to the python peer and its one-line answer.
  std::string Ask(const std::string& command, int ms = 5000) {
    Write(command + "\n");
    return ReadLine(ms);
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
};

// The python3 peer (net/peer.py): named sockets driven by one-line commands.
inline std::vector<std::string> PythonPeer() { return {"/usr/bin/python3", "-u", TW_IO_PEER}; }

// The python3 HTTP peers (net/http_peer.py).
inline std::vector<std::string> HttpPeer() {
  return {"/usr/bin/python3", "-u", std::string(TW_IO_PEER_DIR) + "/http_peer.py"};
}

// Direct connections only: no proxy of the machine stands between a component and its peer.
inline void DropProxies() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
}

// A port on 127.0.0.1 that the system just handed out and that nothing uses now.
inline int FreePort(int type = SOCK_STREAM) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

// Hexadecimal text of bytes, as the python peer writes it.
inline std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// The UI loop runs (by hand, on the real clock) from before the first component is made.
class IoTest : public ValuesTest {
 public:
  IoTest() { PumpUntil([] { return true; }, 0); }
};
