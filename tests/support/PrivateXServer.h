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

}  // namespace twtest
