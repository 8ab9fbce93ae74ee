#pragma once
// The data area of a mono stream section: 16-byte aligned memory whose header holds the probe
// record, and the listeners told when the process goes away. The audio subsystem's sound
// process builds on it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Listeners.h"

// Probe record at the start of the data header: the compiled stream code fills it for the
// connector that set it to watch an offset (offsets from the record's start).
struct SStreamProbeRecord {
  static constexpr int kWatchedOffset = 0;  // int32
  static constexpr int kPrecision = 4;      // int32: 0 float, 1 double
  static constexpr int kWriteIndex = 8;     // int32: last written frame 0..255, -1 until data arrives
  static constexpr int kRecordA = 16;       // 4 lanes (float or double)
  static constexpr int kRecordB = 48;
  static constexpr int kRing = 80;          // 256 frames of 4 lanes
  static constexpr int kFrames = 256;
  // Size of the record for double precision (the larger form).
  static constexpr int kSize = kRing + kFrames * 32;
};

class CMonoSoundProcess {
 public:
  // A zeroed data area of size bytes (at least the probe record).
  explicit CMonoSoundProcess(size_t size);
  CMonoSoundProcess(const CMonoSoundProcess&) = delete;
  CMonoSoundProcess& operator=(const CMonoSoundProcess&) = delete;
  virtual ~CMonoSoundProcess();

  uint8_t* GetData() const { return m_pData; }
  size_t GetDataSize() const { return m_size; }
  void AddRemoveListener(IRemoveListener<CMonoSoundProcess>* listener);
  void RemoveRemoveListener(IRemoveListener<CMonoSoundProcess>* listener);
  // Tells the remove listeners that the process goes (not while its engine is closing).
  void NotifyRemoved();

 private:
  uint8_t* m_pData = nullptr;
  size_t m_size = 0;
  std::vector<IRemoveListener<CMonoSoundProcess>*> m_removeListeners;
};
