#pragma once
// Racing telemetry from the simulator's shared-memory block: the POSIX shared-memory object
// "/IRSDKMemMapFileName" (or the name the user setting TW_IRSDK_MAP gives, for a bridge that
// publishes the simulator's block), mapped read-only and polled in place of the simulator's
// data-valid event. Every count and offset read from the block is checked against the mapping
// before anything is read through it; the writer may change the block at any moment.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TelemetryLayout {
constexpr size_t kStatus = 4;          // bit 0: the simulator is connected
constexpr size_t kVarCount = 24;
constexpr size_t kVarHeaderOffset = 28;
constexpr size_t kBufferCount = 32;
constexpr size_t kBufferLength = 36;
constexpr size_t kBuffers = 48;        // per buffer: tick count, data offset
constexpr size_t kBufferStride = 16;
constexpr int kMaxBuffers = 4;
constexpr size_t kHeaderSize = kBuffers + kMaxBuffers * kBufferStride;
constexpr size_t kVarHeaderSize = 144;  // type, offset, count at 0, 4, 8; the name at 16
constexpr size_t kVarName = 16;
constexpr size_t kNameBytes = 32;
}  // namespace TelemetryLayout

// A read-only view of the mapping: 32-bit reads that fail outside it.
class CTelemetryView {
 public:
  CTelemetryView(const uint8_t* base, size_t size) : m_base(base), m_size(size) {}
  bool ReadI32(size_t offset, int32_t* value) const;
  // True when [offset, offset + length) lies inside the view.
  bool Holds(int64_t offset, int64_t length) const;
  const uint8_t* At(size_t offset) const { return m_base + offset; }
  size_t Size() const { return m_size; }

 private:
  const uint8_t* m_base;
  size_t m_size;
};

// The reader of one reader thread; not shared between threads.
class CRacingTelemetryReader {
 public:
  using Sleep = std::function<void(int ms)>;
  static constexpr int32_t kNoTick = 0x7FFFFFFF;

  CRacingTelemetryReader() = default;
  ~CRacingTelemetryReader() { Shutdown(); }
  CRacingTelemetryReader(const CRacingTelemetryReader&) = delete;
  CRacingTelemetryReader& operator=(const CRacingTelemetryReader&) = delete;

  // The shared-memory object's name: the setting when it is a valid object name ('/' then up to
  // 254 characters without '/'), the default without the setting; empty for an invalid setting.
  static std::string ObjectName();
  bool Startup();
  void Shutdown();
  bool IsInitialised() const { return m_view != nullptr; }
  // The mapping, or an empty view when not initialised.
  CTelemetryView View() const;
  // The sample length the header gives, when it is usable (positive, at most the mapping's size,
  // and the buffer count 1 to 4); otherwise -1.
  int32_t BufferLength() const;
  // Copies the newest sample into *sample when one newer than the last read is there; a sample
  // whose size is not the header's buffer length is not copied into (null: tick counts only).
  bool GetNewData(std::vector<uint8_t>* sample);
  // GetNewData, else a pause of the time-out and GetNewData once more; without a mapping (and
  // none to open) only the pause.
  bool WaitForDataReady(int timeoutMs, std::vector<uint8_t>* sample, const Sleep& sleep);
  // Mapped, the connected bit set, and new data within the last 30 seconds.
  bool IsConnected() const;

 private:
  // False when the object shrank under the mapping (reading on would fault).
  bool StillMapped() const;
  bool CopySample(size_t offset, size_t length, std::vector<uint8_t>* sample) const;

  int m_fd = -1;
  const uint8_t* m_view = nullptr;
  size_t m_size = 0;
  int32_t m_lastTick = kNoTick;
  bool m_hadData = false;
  std::chrono::steady_clock::time_point m_lastData{};
};
