#pragma once
// The USB DMX interface as the DMX output drives it: open by index, the line settings of DMX512,
// breaks and writes. The FTDI library stands behind it; tests put a port of their own in its place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class IDmxPort {
 public:
  virtual ~IDmxPort() = default;
  // Opens the index-th FTDI interface found; false when there is none or it is in use.
  virtual bool Open(int index) = 0;
  virtual bool Reset() = 0;
  virtual bool SetBaudRate(int baud) = 0;
  // 8 data bits, 2 stop bits, no parity.
  virtual bool SetLine8N2() = 0;
  virtual bool SetNoFlowControl() = 0;
  virtual bool ClearRts() = 0;
  // Empties the receive and transmit buffers.
  virtual bool Purge() = 0;
  virtual bool SetBreak(bool on) = 0;
  virtual bool Write(const uint8_t* bytes, size_t count) = 0;
  virtual void Close() = 0;
};

// Makes the port of each new DMX output; null restores the FTDI port. Answers the previous maker.
using DmxPortMaker = std::function<std::unique_ptr<IDmxPort>()>;
DmxPortMaker SetDmxPortMaker(DmxPortMaker maker);
std::unique_ptr<IDmxPort> MakeDmxPort();

// The FTDI library's port: vendor 0x0403 with the products 0x6001, 0x6010, 0x6011, 0x6014 and 0x6015,
// counted in that order.
std::unique_ptr<IDmxPort> MakeFtdiDmxPort();
// Makes the DMX library check open the FTDI library (registration).
void RegisterFtdiFamily();
