#pragma once
// An in-process HID back end for the tests: scripted interfaces (entries, whether they open),
// input reports handed to the reader one by one, read failures, and a log of every written
// report. A device may answer written reports through a responder, as a real one would.
#include <glob.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "io/base/HexText.h"
#include "io/hid/HidBackend.h"

struct FakeHidDevice {
  HidEntry entry;
  bool opens = true;
  // Answers a written report (65 bytes, id first) with input reports (id first), or none.
  std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t>&)> responder;

  // The rest is shared with the device's reader; take the lock.
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<std::vector<uint8_t>> reports;
  bool failRead = false;
  std::vector<std::vector<uint8_t>> written;
  int openCount = 0;

  void Send(std::vector<uint8_t> report) {
    std::lock_guard<std::mutex> hold(lock);
    reports.push_back(std::move(report));
    arrived.notify_all();
  }
  // An input report of report id 0 and the bytes of a hexadecimal text.
  void SendHex(const std::string& hex) {
    std::vector<uint8_t> report(1 + hex.size() / 2, 0);
    HexTextToBytes(hex.c_str(), hex.size() / 2, report.data() + 1);
    Send(report);
  }
  void FailReads() {
    std::lock_guard<std::mutex> hold(lock);
    failRead = true;
    arrived.notify_all();
  }
  std::vector<std::vector<uint8_t>> Written() {
    std::lock_guard<std::mutex> hold(lock);
    return written;
  }
  // The written reports as hexadecimal text of their data bytes, trailing zero bytes dropped.
  std::vector<std::string> WrittenHex() {
    std::vector<std::string> texts;
    for (const auto& w : Written()) {
      size_t end = w.size();
      while (end > 1 && w[end - 1] == 0) --end;
      texts.push_back(BytesToHexText(w.data() + 1, end - 1));
    }
    return texts;
  }
};

class CFakeHidBackend : public IHidBackend {
 public:
  CFakeHidBackend() : m_previous(SetHidBackend(this)) {}
  ~CFakeHidBackend() override { SetHidBackend(m_previous); }

  std::shared_ptr<FakeHidDevice> Add(const std::string& path, uint16_t vendor, uint16_t product, uint16_t release,
                                     const std::wstring& name, const std::wstring& maker) {
    auto device = std::make_shared<FakeHidDevice>();
    device->entry = HidEntry{path, vendor, product, release, name, maker};
    std::lock_guard<std::mutex> hold(m_lock);
    m_devices.push_back(device);
    return device;
  }
  void Remove(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
      if ((*it)->entry.path == path) {
        m_devices.erase(it);
        return;
      }
    }
  }

  std::vector<HidEntry> Enumerate() override {
    std::lock_guard<std::mutex> hold(m_lock);
    ++enumerations;
    std::vector<HidEntry> entries;
    for (const auto& d : m_devices) entries.push_back(d->entry);
    return entries;
  }
  std::atomic<int> enumerations{0};  // listings asked of the back end
  std::unique_ptr<IHidHandle> Open(const std::string& path) override {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& d : m_devices) {
      if (d->entry.path != path || !d->opens) continue;
      std::lock_guard<std::mutex> device(d->lock);
      ++d->openCount;
      return std::make_unique<Handle>(d);
    }
    return nullptr;
  }

 private:
  class Handle : public IHidHandle {
   public:
    explicit Handle(std::shared_ptr<FakeHidDevice> device) : m_device(std::move(device)) {}
    int Write(const uint8_t* bytes, size_t count) override {
      std::vector<uint8_t> report(bytes, bytes + count);
      {
        std::lock_guard<std::mutex> hold(m_device->lock);
        m_device->written.push_back(report);
      }
      if (m_device->responder) {
        for (auto& answer : m_device->responder(report)) m_device->Send(std::move(answer));
      }
      return static_cast<int>(count);
    }
    int Read(uint8_t* bytes, size_t size, int ms) override {
      std::unique_lock<std::mutex> hold(m_device->lock);
      m_device->arrived.wait_for(hold, std::chrono::milliseconds(ms),
                                 [&] { return m_device->failRead || !m_device->reports.empty(); });
      if (m_device->failRead) return -1;
      if (m_device->reports.empty()) return 0;
      const std::vector<uint8_t> report = std::move(m_device->reports.front());
      m_device->reports.pop_front();
      const size_t n = std::min(size, report.size());
      std::copy(report.begin(), report.begin() + static_cast<long>(n), bytes);
      return static_cast<int>(n);
    }

   private:
    std::shared_ptr<FakeHidDevice> m_device;
  };

  IHidBackend* m_previous;
  std::mutex m_lock;
  std::vector<std::shared_ptr<FakeHidDevice>> m_devices;
};

// Whether this machine has hidraw nodes (containers and CI have none).
inline bool MachineHasHidraw() {
  glob_t found{};
  const bool any = ::glob("/dev/hidraw*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}
