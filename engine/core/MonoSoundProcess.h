#pragma once
// The data area of a mono stream section: 16-byte aligned memory whose header holds the probe
// record, and the listeners told when the process goes away. The audio subsystem's sound
// process builds on it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "asm/code/AsmServices.h"
#include "asm/code/CodeDataArea.h"
#include "engine/core/Listeners.h"

// The stream probe's record in the data header: the compiled stream code fills it for the
// connector that set it to watch an offset (byte offsets from the start of the data).
struct SStreamProbeRecord {
  static constexpr int kWatchedOffset = SoundDataHeader::kProbeSource;  // int32
  static constexpr int kPrecision = SoundDataHeader::kProbeIsDouble;    // int32: 0 float, 1 double
  static constexpr int kWriteIndex = SoundDataHeader::kProbeIndex;      // int32: last written frame 0..255, -1 until data arrives
  static constexpr int kRecordA = SoundDataHeader::kProbeMinimum;       // 4 lanes (float or double)
  static constexpr int kRecordB = SoundDataHeader::kProbeMaximum;
  static constexpr int kRing = SoundDataHeader::kProbeRing;             // 256 frames of 4 lanes
  static constexpr int kFrames = SoundDataHeader::kProbeRingEntries;
  // End of the record for double precision (the larger form): the end of the header.
  static constexpr int kSize = kRing + kFrames * 32;
};
static_assert(SStreamProbeRecord::kSize == SoundDataHeader::kSize);

class CSynth;

class CMonoSoundProcess : public IAsmMonoUser {
 public:
  // A zeroed data area of size bytes (at least the header) without owner.
  explicit CMonoSoundProcess(size_t size);
  // The data of a section of owner's: none when size is below 1, else at least the header. Gate
  // and trigger lanes 0, global ids all bits; a poly process of more than 4255 bytes marks itself.
  CMonoSoundProcess(CSynth* owner, int size, bool poly);
  CMonoSoundProcess(const CMonoSoundProcess&) = delete;
  CMonoSoundProcess& operator=(const CMonoSoundProcess&) = delete;
  ~CMonoSoundProcess() override;

  CSynth* GetOwner() const { return m_pOwner; }
  bool IsPoly() const { return m_poly != 0; }
  uint8_t* GetData() const { return m_pData; }
  size_t GetDataSize() const { return m_size; }
  void AddRemoveListener(IRemoveListener<CMonoSoundProcess>* listener);
  void RemoveRemoveListener(IRemoveListener<CMonoSoundProcess>* listener);
  // Tells the remove listeners that the process goes (not while its engine is closing), then
  // makes every code block that runs on it forget it.
  void NotifyRemoved();

  // The code blocks whose data lives here (each at most once).
  void AttachCodeBlock(CAsmMem* block) override;
  void DetachCodeBlock(CAsmMem* block) override;
  AsmDataArea GetDataArea() override { return &m_pData; }
  const std::vector<CAsmMem*>& GetCodeBlocks() const { return m_codeBlocks; }

 private:
  void Allocate(size_t size);

  CSynth* m_pOwner = nullptr;
  uint8_t* m_pData = nullptr;
  size_t m_size = 0;
  uint8_t m_poly = 0;
  std::vector<IRemoveListener<CMonoSoundProcess>*> m_removeListeners;
  std::vector<CAsmMem*> m_codeBlocks;
};
