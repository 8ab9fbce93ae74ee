/*
 * Implements the HID back end with hidapi. Enumerating and opening both start the library first,
 * and answer an empty list or null if that fails. Opening also reads the device's report
 * descriptor to learn whether its reports carry an id, and the handle uses that to give each input
 * report the same layout, id first.
 */
#include "io/hid/HidapiBackend.h"

#include "io/hid/HidapiApi.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// hidapi is started once per process and stays up.
bool StartHidapi() {
  static std::once_flag once;
  static bool ready = false;
  // A failed start is remembered too: later calls answer false without trying again.
  std::call_once(once, [] { ready = OpenHidapiLibrary() && Hidapi().hid_init() == 0; });
  return ready;
}

// hidapi may leave a string null, from which a std::wstring must not be built.
std::wstring Wide(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// The report descriptor of a hidraw node, through sysfs.
bool PathNumbersReports(const std::string& path) {
  // "/dev/hidraw3" gives the node "hidraw3". Another kind of name, or a descriptor that cannot be
  // read, counts as unnumbered.
  const size_t slash = path.rfind('/');
  const std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
  if (node.rfind("hidraw", 0) != 0) return false;
  const std::string file = "/sys/class/hidraw/" + node + "/device/report_descriptor";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t descriptor[4096];
  const ssize_t n = ::read(fd, descriptor, sizeof descriptor);
  ::close(fd);
  return n > 0 && HidDescriptorNumbersReports(descriptor, static_cast<size_t>(n));
}

class CHidapiHandle : public IHidHandle {
 public:
  CHidapiHandle(hid_device* device, bool numbered) : m_device(device), m_numbered(numbered) {}
  // The handle owns the device from construction on and closes it here.
  ~CHidapiHandle() override { Hidapi().hid_close(m_device); }
  int Write(const uint8_t* bytes, size_t count) override { return Hidapi().hid_write(m_device, bytes, count); }
  int Read(uint8_t* bytes, size_t size, int ms) override {
    uint8_t raw[65];
    const int n = Hidapi().hid_read_timeout(m_device, raw, sizeof raw, ms);
    uint8_t report[65];
    const int count = HidReadToReport(raw, n, m_numbered, report);
    // A time-out (0) and a failure (-1) pass through with the caller's buffer untouched.
    if (count <= 0) return count;
    const size_t kept = std::min(static_cast<size_t>(count), size);
    std::memcpy(bytes, report, kept);
    return static_cast<int>(kept);
  }

 private:
  hid_device* m_device;
  bool m_numbered;
};

class CHidapiBackend : public IHidBackend {
 public:
  std::vector<HidEntry> Enumerate() override {
    std::vector<HidEntry> entries;
    if (!StartHidapi()) return entries;
    // Zero for vendor and product matches every device.
    hid_device_info* all = Hidapi().hid_enumerate(0, 0);
    for (hid_device_info* d = all; d; d = d->next) {
      HidEntry e;
      e.path = d->path ? d->path : "";
      e.vendor = d->vendor_id;
      e.product = d->product_id;
      e.release = d->release_number;
      e.productName = Wide(d->product_string);
      e.maker = Wide(d->manufacturer_string);
      entries.push_back(std::move(e));
    }
    // The entries hold their own copies of the strings, so the list can go.
    Hidapi().hid_free_enumeration(all);
    return entries;
  }
  std::unique_ptr<IHidHandle> Open(const std::string& path) override {
    if (!StartHidapi() || path.empty()) return nullptr;
    hid_device* device = Hidapi().hid_open_path(path.c_str());
    if (!device) return nullptr;
    return std::make_unique<CHidapiHandle>(device, PathNumbersReports(path));
  }
};

}  // namespace

// Unnumbered data moves up one byte behind a zero id: 8 bytes read become 9, and at most 64 are
// kept so that the result fits in 65. Numbered data already starts with its id and keeps its
// count.
int HidReadToReport(const uint8_t* bytes, int count, bool numbered, uint8_t out[65]) {
  if (count <= 0) return count;
  if (numbered) {
    const int kept = std::min(count, 65);
    std::memcpy(out, bytes, static_cast<size_t>(kept));
    return kept;
  }
  out[0] = 0;
  const int kept = std::min(count, 64);
  std::memcpy(out + 1, bytes, static_cast<size_t>(kept));
  return kept + 1;
}

// Walks the descriptor item by item, since a data byte could look like the searched prefix. In 05
// 01 85 02 the first item takes two bytes, and 85 is then found as a Report ID item.
bool HidDescriptorNumbersReports(const uint8_t* descriptor, size_t size) {
  size_t at = 0;
  while (at < size) {
    const uint8_t prefix = descriptor[at];
    if (prefix == 0xFE) {  // long item: size byte, tag byte, data
      if (at + 1 >= size) return false;
      at += 3 + descriptor[at + 1];
      continue;
    }
    // The low two bits give the data size, where 3 means four bytes; the mask below drops them, so
    // 85 compares as 84.
    const size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if ((prefix & 0xFC) == 0x84) return true;
    at += 1 + dataSize;
  }
  return false;
}

IHidBackend& HidapiBackend() {
  static CHidapiBackend backend;
  return backend;
}
