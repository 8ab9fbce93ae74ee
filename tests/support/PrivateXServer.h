#pragma once
// A private X server for tests that need a real X display.
#include <string>
#include <sys/types.h>

namespace twtest {

// Xvfb on a free display number with one screen (320 x 240 unless asked otherwise), stopped when
// the object goes (and with the test process, even when it dies). display() is empty when Xvfb is
// missing or did not start.
class PrivateXServer {
 public:
  PrivateXServer() : PrivateXServer(320, 240) {}
  PrivateXServer(int width, int height);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

// A window manager (Debian's openbox with its stock settings) on a display, for the length of the
// object: it frames, places and moves the display's windows as a desktop does. Ready when made: it
// has framed a probe window. running() is false when openbox is missing or did not take the
// display in time.
class PrivateWindowManager {
 public:
  explicit PrivateWindowManager(const std::string& display);
  ~PrivateWindowManager();
  PrivateWindowManager(const PrivateWindowManager&) = delete;
  PrivateWindowManager& operator=(const PrivateWindowManager&) = delete;
  bool running() const { return m_ready; }

 private:
  void Stop();
  pid_t m_pid = -1;
  bool m_ready = false;
  std::string m_home;
};

}  // namespace twtest
