/*
 * Maps a shared-memory object read-only and polls its header for a tick count newer than the last
 * one seen. WaitForDataReady opens the mapping on demand and calls GetNewData, which checks the
 * object's size, the status bit and the buffer layout before it copies the buffer with the highest
 * tick. m_lastTick, m_lastData and m_hadData carry the state between polls, and Shutdown resets
 * the tick and the flag along with the mapping. No lock is shared with the writer, so a copy
 * counts only if its tick is unchanged afterwards.
 */
#include "io/telemetry/TelemetryReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace TL = TelemetryLayout;

bool CTelemetryView::ReadI32(size_t offset, int32_t* value) const {
  if (!Holds(static_cast<int64_t>(offset), 4)) return false;
  std::memcpy(value, m_base + offset, 4);
  return true;
}

// The length is compared with what remains after the offset, so no sum can overflow: in 112 bytes,
// offset 108 with length 4 fits and offset 110 with length 4 does not.
bool CTelemetryView::Holds(int64_t offset, int64_t length) const {
  return m_base && offset >= 0 && length >= 0 && offset <= static_cast<int64_t>(m_size) &&
         length <= static_cast<int64_t>(m_size) - offset;
}

std::string CRacingTelemetryReader::ObjectName() {
  const char* setting = std::getenv("TW_IRSDK_MAP");
  if (!setting) return "/IRSDKMemMapFileName";
  const std::string name = setting;
  if (name.size() < 2 || name.size() > 255 || name[0] != '/' || name.find('/', 1) != std::string::npos) return {};
  return name;
}

bool CRacingTelemetryReader::Startup() {
  Shutdown();
  const std::string name = ObjectName();
  if (name.empty()) return false;
  m_fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (m_fd < 0) return false;
  struct stat info {};
  // The object must hold the header with its four buffer entries, 48 + 4 * 16 = 112 bytes. The
  // descriptor stays open after mapping because StillMapped needs it.
  if (::fstat(m_fd, &info) != 0 || info.st_size < static_cast<off_t>(TL::kHeaderSize)) {
    Shutdown();
    return false;
  }
  void* view = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, m_fd, 0);
  if (view == MAP_FAILED) {
    Shutdown();
    return false;
  }
  m_view = static_cast<const uint8_t*>(view);
  m_size = static_cast<size_t>(info.st_size);
  m_lastTick = kNoTick;
  return true;
}

// Also cleans up a half-finished Startup, where the descriptor is open but nothing is mapped.
void CRacingTelemetryReader::Shutdown() {
  if (m_view) ::munmap(const_cast<uint8_t*>(m_view), m_size);
  if (m_fd >= 0) ::close(m_fd);
  m_view = nullptr;
  m_size = 0;
  m_fd = -1;
  m_lastTick = kNoTick;
  m_hadData = false;
}

CTelemetryView CRacingTelemetryReader::View() const { return CTelemetryView(m_view, m_view ? m_size : 0); }

bool CRacingTelemetryReader::StillMapped() const {
  struct stat info {};
  return ::fstat(m_fd, &info) == 0 && info.st_size >= static_cast<off_t>(m_size);
}

int32_t CRacingTelemetryReader::BufferLength() const {
  const CTelemetryView view = View();
  int32_t count = 0, length = 0;
  if (!view.ReadI32(TL::kBufferCount, &count) || !view.ReadI32(TL::kBufferLength, &length)) return -1;
  if (count < 1 || count > TL::kMaxBuffers || length <= 0 || static_cast<size_t>(length) > view.Size()) return -1;
  return length;
}

bool CRacingTelemetryReader::CopySample(size_t offset, size_t length, std::vector<uint8_t>* sample) const {
  if (!View().Holds(static_cast<int64_t>(offset), static_cast<int64_t>(length))) return false;
  std::memcpy(sample->data(), m_view + offset, length);
  return true;
}

bool CRacingTelemetryReader::GetNewData(std::vector<uint8_t>* sample) {
  if (!m_view && !Startup()) return false;
  if (!StillMapped()) {
    Shutdown();
    return false;
  }
  const CTelemetryView view = View();
  int32_t status = 0;
  if (!view.ReadI32(TL::kStatus, &status) || !(status & 1)) {
    m_lastTick = kNoTick;
    return false;
  }
  int32_t count = 0;
  const int32_t length = BufferLength();
  if (length < 0 || !view.ReadI32(TL::kBufferCount, &count)) return false;
  int newest = 0;
  int32_t newestTick = 0;
  for (int i = 0; i < count; ++i) {
    int32_t tick = 0;
    view.ReadI32(TL::kBuffers + TL::kBufferStride * static_cast<size_t>(i), &tick);
    // Ticks 7, 9 and 8 select buffer 1; of equal ticks the first is kept.
    if (i == 0 || tick > newestTick) newest = i, newestTick = tick;
  }
  // kNoTick is the largest int32_t, so the first poll after opening or after a cleared status bit
  // lands here too: it notes the tick, say 500, and data is reported from 501 on.
  if (m_lastTick > newestTick) {
    // The simulator started its data over.
    m_lastTick = newestTick;
    return false;
  }
  if (m_lastTick == newestTick) return false;
  const size_t at = TL::kBuffers + TL::kBufferStride * static_cast<size_t>(newest);
  int32_t copied = newestTick;
  // A null or wrongly sized sample skips the copy but still uses up the tick, so that data is not
  // offered again.
  if (sample && sample->size() == static_cast<size_t>(length)) {
    bool stable = false;
    // The offset is read again on each try. If the tick goes from 9 to 10 during the first copy,
    // the second is accepted when the tick still reads 10.
    for (int attempt = 0; attempt < 2 && !stable; ++attempt) {
      int32_t offset = 0, after = 0;
      view.ReadI32(at + 4, &offset);
      if (offset < 0 || !CopySample(static_cast<size_t>(offset), sample->size(), sample)) return false;
      view.ReadI32(at, &after);
      stable = after == copied;
      copied = after;
    }
    if (!stable) return false;
  }
  m_lastTick = copied;
  m_lastData = std::chrono::steady_clock::now();
  m_hadData = true;
  return true;
}

bool CRacingTelemetryReader::WaitForDataReady(int timeoutMs, std::vector<uint8_t>* sample, const Sleep& sleep) {
  if (!m_view && !Startup()) {
    sleep(timeoutMs);
    return false;
  }
  if (GetNewData(sample)) return true;
  sleep(timeoutMs);
  return GetNewData(sample);
}

bool CRacingTelemetryReader::IsConnected() const {
  int32_t status = 0;
  // m_hadData keeps the age test from running on an m_lastData that was not set since the mapping
  // was opened.
  if (!m_view || !m_hadData || !View().ReadI32(TL::kStatus, &status) || !(status & 1)) return false;
  return std::chrono::steady_clock::now() - m_lastData < std::chrono::seconds(30);
}
