/*
 * Builds a table of band-limited rows from one waveform cycle by filtering its spectrum. Rebuild
 * pulls the inputs, transforms the cycle forward once and has BuildWave inverse-transform a masked
 * copy for each row. The result is kept in m_block, which R2L_GetMem hands to readers once the
 * outputs trigger. The block and its buffer are separate allocations that must be replaced and
 * freed together.
 */
#include "audio/mem/InstCreateWaveTable.h"

#include <algorithm>
#include <new>

#include "audio/mem/MemBuffer.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "values/support/FloatArrayFFT.h"

CInstCreateWaveTable::CInstCreateWaveTable(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                           uint16_t y)
    : CInstMemValueBase(typeId, synth, parent, x, y) {
  // The table is rebuilt from the inputs once a schematic has loaded.
  QueueForRelink();
}

CInstCreateWaveTable::~CInstCreateWaveTable() {
  delete m_block;
  FreeMemBuffer(m_buffer);
}

void CInstCreateWaveTable::L2R_TriggerId(TriggerId id, int i) {
  if (i == CreateWaveTablePins::In::kBuild) Rebuild(id);
}

void CInstCreateWaveTable::RefreshLinks() {
  CInst::RefreshLinks();
  Rebuild(NewTriggerId());
}

CMemBlock* CInstCreateWaveTable::R2L_GetMem(TriggerId, int) { return m_block; }

void CInstCreateWaveTable::BuildWave(const std::vector<double>& real, const std::vector<double>& imaginary, float* row,
                                     int n, int limit, bool keepDc) {
  std::vector<double> re(static_cast<size_t>(n), 0.0);
  std::vector<double> im(static_cast<size_t>(n), 0.0);
  // Harmonic h sits in bins h and n-h, so both loops must keep the same range for the output to
  // stay real. With n = 8 and limit 2, bins 1, 2, 6 and 7 survive; limit 4 writes bin 4 twice with
  // the same value. Limit 0 without keepDc gives a row of zeros.
  for (int bin = keepDc ? 0 : 1; bin <= limit; ++bin) {
    re[static_cast<size_t>(bin)] = real[static_cast<size_t>(bin)];
    im[static_cast<size_t>(bin)] = imaginary[static_cast<size_t>(bin)];
  }
  for (int bin = std::max(n - limit, 1); bin < n; ++bin) {
    re[static_cast<size_t>(bin)] = real[static_cast<size_t>(bin)];
    im[static_cast<size_t>(bin)] = imaginary[static_cast<size_t>(bin)];
  }
  ComplexFFT(-1, n, re.data(), im.data());
  for (int k = 0; k < n; ++k) row[k] = static_cast<float>(re[static_cast<size_t>(k)]);
}

void CInstCreateWaveTable::Rebuild(TriggerId id) {
  using namespace CreateWaveTablePins;
  CConnectorIn* cycleIn = GetInputCount() > In::kCycle ? GetInput(In::kCycle) : nullptr;
  CConnectorIn* limitsIn = GetInputCount() > In::kLimits ? GetInput(In::kLimits) : nullptr;
  const FloatArray* cycle = cycleIn ? cycleIn->GetFloatArray(id) : nullptr;
  const IntArray* limits = limitsIn ? limitsIn->GetIntArray(id) : nullptr;
  const bool useList = limits && !limits->empty();
  const size_t length = cycle ? cycle->size() : 0;

  CMemBlock* block = nullptr;
  void* buffer = nullptr;
  if (length >= 2) {
    // A cycle of 1000 samples gives n = 512, and the samples past n are ignored.
    const int n = static_cast<int>(FloorPowerOfTwo(static_cast<uint32_t>(std::min<size_t>(length, kMaxLength))));
    const size_t rows = useList ? limits->size() : static_cast<size_t>(n / 2);
    const size_t bytes = rows * static_cast<size_t>(n) * sizeof(float);
    // The same shape rewrites the current table in place: its readers keep their block.
    if (m_block && rows > 0 && static_cast<size_t>(n) == m_block->GetSize() / (rows * sizeof(float))) {
      block = m_block;
      buffer = m_buffer;
    } else if (bytes <= static_cast<size_t>(INT32_MAX)) {
      // A full-length row takes 65536 bytes, so a limit list of 32768 entries is already too long
      // and leaves the table null.
      buffer = AllocateMemBuffer(bytes);
      if (buffer) block = new (std::nothrow) CMemBlock(buffer, bytes, 1);
      if (!block) {
        FreeMemBuffer(buffer);
        buffer = nullptr;
      }
    }
    if (block) {
      CConnectorIn* dcIn = GetInputCount() > In::kKeepDc ? GetInput(In::kKeepDc) : nullptr;
      const bool keepDc = dcIn ? dcIn->GetBoolean(id) : false;
      std::vector<double> real(cycle->begin(), cycle->begin() + n);
      std::vector<double> imaginary(static_cast<size_t>(n), 0.0);
      ComplexFFT(1, n, real.data(), imaginary.data());
      auto* table = static_cast<float*>(buffer);
      for (size_t j = 0; j < rows; ++j) {
        // The clamp keeps BuildWave inside its n bins: for n = 8, an entry of 20 becomes 4 and -3
        // becomes 0.
        const int limit = useList ? std::clamp((*limits)[j], 0, n / 2) : static_cast<int>(j);
        BuildWave(real, imaginary, table + j * static_cast<size_t>(n), n, limit, keepDc);
      }
    }
  }
  CMemBlock* oldBlock = m_block;
  void* oldBuffer = m_buffer;
  m_block = block;
  m_buffer = buffer;
  // The new block is in place before the triggers, so a reader pulling now gets it; the old one is
  // freed only afterwards, since readers may hold it until then. After an in-place rebuild the
  // pointers match and nothing is freed.
  if (GetOutputCount() > Out::kTable) GetOutputAt(Out::kTable)->Trigger(id);
  if (GetOutputCount() > Out::kBuilt) GetOutputAt(Out::kBuilt)->Trigger(id);
  if (oldBlock != block) delete oldBlock;
  if (oldBuffer != buffer) FreeMemBuffer(oldBuffer);
}
