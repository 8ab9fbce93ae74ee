#pragma once
// The components that pick, describe, read, write and copy wave memory made elsewhere. They keep
// no memory of their own: at most a pointer to the block picked last.
#include <cstdint>

#include "audio/mem/InstMemValueBase.h"

// 346 CInstMemGetAt: picks an entry of a MemArray when input 0 or the trigger fires.
namespace MemGetAtPins {
namespace In { enum : int { kArray, kIndex, kPick }; }
namespace Out { enum : int { kBlock, kDone }; }
}  // namespace MemGetAtPins

class CInstMemGetAt : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;

 private:
  CMemBlock* m_picked = nullptr;
};

// 361 CInstMemArrayGetAt: picks on demand, caches nothing.
namespace MemArrayGetAtPins {
namespace In { enum : int { kArray, kIndex }; }
namespace Out { enum : int { kBlock }; }
}  // namespace MemArrayGetAtPins

class CInstMemArrayGetAt : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;
};

// 1182 CInstMemInfo: the block's address (high and low 32 bits), size and channels.
namespace MemInfoPins {
namespace In { enum : int { kBlock }; }
namespace Out { enum : int { kAddressHigh, kAddressLow, kSize, kChannels }; }
}  // namespace MemInfoPins

class CInstMemInfo : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

 private:
  void Read(TriggerId id);
  int32_t m_low = 0;
  int32_t m_high = 0;
  int32_t m_size = 0;
  int32_t m_channels = 0;
};

// 378 CInstMemReadByte: -9999 without a block, 9999 for an index outside it.
namespace MemReadBytePins {
namespace In { enum : int { kBlock, kIndex, kRead }; }
namespace Out { enum : int { kValue }; }
}  // namespace MemReadBytePins

class CInstMemReadByte : public CInstMemValueBase {
 public:
  static constexpr int32_t kNoBlock = -9999;
  static constexpr int32_t kOutside = 9999;
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
};

// 380 CInstMemWriteByte
namespace MemWriteBytePins {
namespace In { enum : int { kBlock, kIndex, kValue, kWrite }; }
}  // namespace MemWriteBytePins

class CInstMemWriteByte : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
};

// 1181 CInstMemCopy: copies the source's bytes into the target at an offset, cut at its end.
namespace MemCopyPins {
namespace In { enum : int { kTarget, kOffset, kSource, kCopy }; }
}  // namespace MemCopyPins

class CInstMemCopy : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
};
