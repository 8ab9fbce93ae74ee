#pragma once
// One USB HID device of the HID components: lists the interfaces that can be opened, opens one by
// its listed position, and runs a worker thread that writes queued output reports and reads input
// reports. Reports cross as hexadecimal text; an output report is 65 bytes on the wire, report id
// 0 first, and an input report's text holds its data bytes without the id.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/hid/HidBackend.h"
#include "platform/mfc/CString.h"

class CHidDevice {
 public:
  CHidDevice() = default;
  ~CHidDevice();
  CHidDevice(const CHidDevice&) = delete;
  CHidDevice& operator=(const CHidDevice&) = delete;

  // Fills the three lists (cleared first) with the interfaces that open now, in enumeration
  // order: product and maker strings as Windows-1252 text, and the device id
  // "vid_%04x&pid_%04x&rev_%04x". Each listed position keeps the path it was found under.
  void Enumerate(std::vector<CString>& products, std::vector<CString>& makers, std::vector<CString>& ids);
  size_t ListedCount() const { return m_paths.size(); }
  // Opens the interface listed at that position and starts the worker; answers the open flag.
  bool Open(int position);
  // Stops the worker (it ends by itself within its read time-out) and closes the device; empties
  // the last report and the queue. Safe on a closed device.
  void Close();
  void CloseIfReadFailed();
  bool IsOpen() const { return m_open.load(); }
  // Writes one report now, from the caller's thread. Refused while closed and while a written
  // report has not been answered by an input report.
  bool Write(const std::string& text);
  void Queue(const std::string& text);
  // Drops every queued text that contains the given text.
  void RemoveQueued(const std::string& text);
  std::string GetLastReport();
  // Reads that returned (a report or a failure) since the object was made.
  int GetReadCount() const { return m_readCount.load(); }
  // Makes the next poll close the device, as a failed read does.
  void MarkReadFailed() { m_readFailed = true; }
  bool ReadFailed() const { return m_readFailed.load(); }
  bool WritePending() const { return m_writePending.load(); }
  std::vector<std::string> QueuedTexts();

  // How long one read waits before the worker looks for a stop request.
  static constexpr int kReadWaitMs = 20;

 private:
  void Work();
  bool WriteReport(const std::string& text);
  // Writes a report whose turn this thread has claimed (the pending flag set).
  bool WriteClaimed(const std::string& text);

  std::unique_ptr<IHidHandle> m_handle;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_readFailed{false};
  std::atomic<bool> m_writePending{false};
  std::atomic<int> m_readCount{0};
  std::vector<std::string> m_paths;
  std::mutex m_writeLock;
  std::mutex m_reportLock;
  std::string m_lastReport;
  std::mutex m_queueLock;
  std::deque<std::string> m_queue;
};

// Wide text as Windows-1252: characters it cannot hold become '?'; at most 255 characters.
CString WideToAnsi(const std::wstring& text);
