#pragma once
// Serial devices by COM number and their line settings. COM n is /dev/ttyS(n-1) for n 1-99,
// /dev/ttyUSB(n-100) for 100-199, /dev/ttyACM(n-200) for 200-299 and /dev/rfcomm(n-300) for
// 300-399, unless the environment's TW_COMPORT_<n> names the absolute path of a character device.
#include <string>
#include <vector>

// The device path of COM n; empty when there is none.
std::string ComPortPath(int n);
// The COM numbers whose devices are present, ascending.
std::vector<int> ListComPorts();

// Opens the device for reading and writing (no controlling terminal, closed on exec, reads that do
// not block); -1 when it cannot be opened or is no terminal.
int OpenSerialDevice(const std::string& path);

struct SerialSettings {
  int baud = 9600;
  int stopBits = 0;  // 0 one, 1 one and a half, 2 two
  int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int byteSize = 8;
};
// Raw mode with the settings (any baud rate, mark and space parity); false when the line cannot
// take them (1.5 stop bits, a byte size outside 5-8, an unknown parity, a baud rate below 1).
bool ConfigureSerialLine(int fd, const SerialSettings& settings);
// Empties what the line holds in both directions.
void FlushSerialLine(int fd);
