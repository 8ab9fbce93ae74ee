#pragma once
// 1178 CInstCreateWaveTable: turns one cycle of a waveform into a band-limited wave table, one
// Mem block of W rows of N floats (N a power of two up to 16384); row j keeps the cycle's
// harmonics up to its limit (j, or the j-th entry of a limit list), found by one forward FFT of
// the cycle and one inverse FFT per row.
#include <cstdint>
#include <vector>

#include "audio/mem/InstMemValueBase.h"

namespace CreateWaveTablePins {
namespace In { enum : int { kCycle, kKeepDc, kLimits, kBuild }; }
namespace Out { enum : int { kTable, kBuilt }; }
}  // namespace CreateWaveTablePins

class CInstCreateWaveTable : public CInstMemValueBase {
 public:
  static constexpr int32_t kMaxLength = 16384;

  CInstCreateWaveTable(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstCreateWaveTable() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;

  void Rebuild(TriggerId id);
  // Writes one row of n floats: the inverse transform of bins s..k and n-k..n-1 of the spectrum
  // (s = 0 with the DC flag, else 1).
  static void BuildWave(const std::vector<double>& real, const std::vector<double>& imaginary, float* row, int n,
                        int limit, bool keepDc);

 private:
  CMemBlock* m_block = nullptr;
  void* m_buffer = nullptr;
};
