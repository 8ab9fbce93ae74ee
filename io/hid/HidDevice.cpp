#include "io/hid/HidDevice.h"

#include <chrono>
#include <cstdio>

#include "io/base/HexText.h"
#include "io/hid/HidBackend.h"

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = '?';
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

CString WideToAnsi(const std::wstring& text) {
  std::string utf8;
  size_t count = 0;
  for (wchar_t c : text) {
    if (count++ == 255) break;
    AppendUtf8(utf8, static_cast<uint32_t>(c));
  }
  return CString(Utf8ToCp1252(utf8).c_str());
}

CHidDevice::~CHidDevice() { Close(); }

void CHidDevice::Enumerate(std::vector<CString>& products, std::vector<CString>& makers, std::vector<CString>& ids) {
  products.clear();
  makers.clear();
  ids.clear();
  m_paths.clear();
  IHidBackend& backend = HidBackend();
  for (const HidEntry& e : backend.Enumerate()) {
    // An interface the system keeps to itself (or that our user may not open) is not listed.
    if (!backend.Open(e.path)) continue;
    char id[40];
    std::snprintf(id, sizeof id, "vid_%04x&pid_%04x&rev_%04x", e.vendor, e.product, e.release);
    products.push_back(WideToAnsi(e.productName));
    makers.push_back(WideToAnsi(e.maker));
    ids.push_back(CString(id));
    m_paths.push_back(e.path);
  }
}

bool CHidDevice::Open(int position) {
  if (m_open) return true;
  if (position < 0 || static_cast<size_t>(position) >= m_paths.size()) return false;
  m_handle = HidBackend().Open(m_paths[static_cast<size_t>(position)]);
  if (!m_handle) return false;
  m_readFailed = false;
  m_writePending = false;
  m_stop = false;
  m_open = true;
  m_worker = std::thread(&CHidDevice::Work, this);
  return true;
}

void CHidDevice::Close() {
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
  m_open = false;
  {
    std::lock_guard<std::mutex> hold(m_writeLock);
    m_handle.reset();
  }
  m_readFailed = false;
  m_writePending = false;
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_lastReport.clear();
  }
  std::lock_guard<std::mutex> hold(m_queueLock);
  m_queue.clear();
}

void CHidDevice::CloseIfReadFailed() {
  if (m_readFailed) Close();
}

bool CHidDevice::Write(const std::string& text) {
  if (m_readFailed) Close();
  return WriteReport(text);
}

bool CHidDevice::WriteReport(const std::string& text) {
  if (!m_open) return false;
  // One report waits for its answer at a time, whichever thread writes it.
  bool idle = false;
  if (!m_writePending.compare_exchange_strong(idle, true)) return false;
  return WriteClaimed(text);
}

bool CHidDevice::WriteClaimed(const std::string& text) {
  uint8_t report[65] = {0};
  const std::string digits = text.substr(0, 128);
  HexTextToBytes(digits.c_str(), digits.size() / 2, report + 1);
  std::lock_guard<std::mutex> hold(m_writeLock);
  return m_handle && m_handle->Write(report, sizeof report) >= 0;
}

void CHidDevice::Queue(const std::string& text) {
  std::lock_guard<std::mutex> hold(m_queueLock);
  m_queue.push_back(text);
}

void CHidDevice::RemoveQueued(const std::string& text) {
  std::lock_guard<std::mutex> hold(m_queueLock);
  for (auto it = m_queue.begin(); it != m_queue.end();) {
    it = it->find(text) != std::string::npos ? m_queue.erase(it) : it + 1;
  }
}

std::vector<std::string> CHidDevice::QueuedTexts() {
  std::lock_guard<std::mutex> hold(m_queueLock);
  return std::vector<std::string>(m_queue.begin(), m_queue.end());
}

std::string CHidDevice::GetLastReport() {
  std::lock_guard<std::mutex> hold(m_reportLock);
  return m_lastReport;
}

void CHidDevice::Work() {
  uint8_t report[65];
  while (!m_stop) {
    // A queued text waits while a written report is unanswered: reads that time out are no
    // answers. The turn to write is claimed before a text leaves the queue, so that a direct write
    // from another thread in between cannot refuse, and lose, a text already taken.
    std::string next;
    {
      std::lock_guard<std::mutex> hold(m_queueLock);
      bool idle = false;
      if (!m_queue.empty() && m_writePending.compare_exchange_strong(idle, true)) {
        next = std::move(m_queue.front());
        m_queue.pop_front();
      }
    }
    if (!next.empty()) WriteClaimed(next);
    if (m_readFailed) {
      // Nothing more is read until the owner's next poll closes the device.
      std::this_thread::sleep_for(std::chrono::milliseconds(kReadWaitMs));
      continue;
    }
    const int n = m_handle->Read(report, sizeof report, kReadWaitMs);
    if (n == 0) continue;  // the wait for this read goes on
    if (n > 0) {
      const std::string text = BytesToHexText(report + 1, static_cast<size_t>(n - 1));
      {
        std::lock_guard<std::mutex> hold(m_reportLock);
        m_lastReport = text;
      }
      m_writePending = false;
    } else {
      m_readFailed = true;
    }
    ++m_readCount;
  }
}
