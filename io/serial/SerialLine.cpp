// The kernel's second terminal interface (any baud rate) without the C library's terminal
// header, whose structure of the same name differs; this file is compiled on its own.
#include "io/serial/SerialLine.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool IsCharacterDevice(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Maps number ranges to device families: 1 is ttyS0, 100 is ttyUSB0 and 205 is ttyACM5. Other
// numbers give an empty path, which OpenSerialDevice refuses.
std::string StandardPath(int n) {
  if (n >= 1 && n <= 99) return "/dev/ttyS" + std::to_string(n - 1);
  if (n >= 100 && n <= 199) return "/dev/ttyUSB" + std::to_string(n - 100);
  if (n >= 200 && n <= 299) return "/dev/ttyACM" + std::to_string(n - 200);
  if (n >= 300 && n <= 399) return "/dev/rfcomm" + std::to_string(n - 300);
  return std::string();
}

}  // namespace

std::string ComPortPath(int n) {
  const std::string name = "TW_COMPORT_" + std::to_string(n);
  // A variable such as TW_COMPORT_3 replaces the standard path. If it is set but unusable, the
  // port has no path; there is no fallback.
  if (const char* chosen = std::getenv(name.c_str())) {
    const std::string path = chosen;
    // Only an absolute path naming a character device; nothing else stands for a port.
    return !path.empty() && path[0] == '/' && IsCharacterDevice(path) ? path : std::string();
  }
  return StandardPath(n);
}

std::vector<int> ListComPorts() {
  std::vector<int> ports;
  // Numbers above 399 can be opened through their variable but are not listed.
  for (int n = 1; n <= 399; ++n) {
    const std::string path = ComPortPath(n);
    if (!path.empty() && IsCharacterDevice(path)) ports.push_back(n);
  }
  return ports;
}

int OpenSerialDevice(const std::string& path) {
  if (path.empty()) return -1;
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
  // becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  termios2 t {};
  // Refuses character devices that are not terminals, such as /dev/null.
  if (::ioctl(fd, TCGETS2, &t) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ConfigureSerialLine(int fd, const SerialSettings& s) {
  termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  // Stop bits are a code: 0 means one, 2 means two, and 1 is refused.
  if (s.baud < 1 || s.stopBits == 1 || s.stopBits < 0 || s.stopBits > 2) return false;
  tcflag_t size;
  switch (s.byteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
  }
  tcflag_t parity;
  // The codes are none, odd, even, mark and space; CMSPAR turns odd into mark and even into space.
  switch (s.parity) {
    case 0: parity = 0; break;
    case 1: parity = PARENB | PARODD; break;
    case 2: parity = PARENB; break;
    case 3: parity = PARENB | CMSPAR | PARODD; break;
    case 4: parity = PARENB | CMSPAR; break;
    default: return false;
  }
  // Raw: no translation, no echo, no signals, bytes as they come.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The old size, parity, stop and speed bits must be cleared before the new ones are added.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CBAUD | (CBAUD << IBSHIFT) | CRTSCTS);
  // BOTHER takes the speed from the numeric fields below, and CLOCAL ignores the modem lines.
  t.c_cflag |= size | parity | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
  if (s.stopBits == 2) t.c_cflag |= CSTOPB;
  t.c_ispeed = static_cast<speed_t>(s.baud);
  t.c_ospeed = static_cast<speed_t>(s.baud);
  // Both zero: a read returns at once, and waiting is left to poll.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::ioctl(fd, TCSETS2, &t) != 0) return false;
  termios2 check {};
  // A driver may accept the call yet set another speed, so the output speed is read back and
  // compared.
  return ::ioctl(fd, TCGETS2, &check) == 0 && check.c_ospeed == t.c_ospeed;
}

void FlushSerialLine(int fd) { ::ioctl(fd, TCFLSH, TCIOFLUSH); }
