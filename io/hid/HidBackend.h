#pragma once
// The USB HID services the device layer stands on: the interfaces present, and one open handle per
// device that writes output reports and reads input reports with a time-out. hidapi over hidraw
// stands behind it; tests put a back end of their own in its place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HidEntry {
  std::string path;  // what Open takes to reach this interface again
  uint16_t vendor = 0;
  uint16_t product = 0;
  uint16_t release = 0;
  std::wstring productName;
  std::wstring maker;
};

class IHidHandle {
 public:
  virtual ~IHidHandle() = default;
  // Writes one report (its first byte is the report id); the count written, -1 on failure.
  virtual int Write(const uint8_t* bytes, size_t count) = 0;
  // Reads one input report, its report id first (0 for a device that does not number its
  // reports): the count read, 0 when none came within ms milliseconds, -1 on failure.
  virtual int Read(uint8_t* bytes, size_t size, int ms) = 0;
};

class IHidBackend {
 public:
  virtual ~IHidBackend() = default;
  virtual std::vector<HidEntry> Enumerate() = 0;
  // Null when the interface cannot be opened for writing and reading.
  virtual std::unique_ptr<IHidHandle> Open(const std::string& path) = 0;
};

// The back end every device uses; null restores hidapi. Answers the previous one. The back end
// must outlive the devices that use it.
IHidBackend* SetHidBackend(IHidBackend* backend);
IHidBackend& HidBackend();
