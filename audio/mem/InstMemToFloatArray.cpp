/*
 * Turns wave memory into float arrays held in members, which the outputs hand out by pointer along
 * with a length. The first class copies a range of floats when its convert input fires; the second
 * reduces the block to minimum and maximum lines when its block or run length is triggered. Both
 * empty their results first and fire even when nothing was found, so receivers learn of an empty
 * result too.
 */
#include "audio/mem/InstMemToFloatArray.h"

#include <cstring>

#include "audio/mem/MemBuffer.h"

void CInstMemToFloatArray::L2R_TriggerId(TriggerId id, int i) {
  using namespace MemToFloatArrayPins::In;
  if (i != kConvert) return;
  m_values.clear();
  CMemBlock* block = MemInputBlock(this, kBlock, id);
  int32_t start = MemInputInt(this, kStart, id);
  int32_t count = MemInputInt(this, kCount, id);
  if (block) {
    // Counts single floats, so a stereo block of 100 frames has 200.
    const int32_t floats = MemSize(block) / 4;
    if (start < 0) start = 0;
    if (start < floats) {
      // With 100 floats, start 90 and count 0, the count becomes 100 and then 10.
      if (count < 1) count = floats;
      if (count > floats - start) count = floats - start;
      m_values.resize(static_cast<size_t>(count));
      std::memcpy(m_values.data(), static_cast<const float*>(block->GetData()) + start, sizeof(float) * m_values.size());
    }
  }
  m_count = static_cast<int32_t>(m_values.size());
  FireMemOutput(this, MemToFloatArrayPins::Out::kArray, NewTriggerId());
}

FloatArray* CInstMemToFloatArray::R2L_GetFloatArray(TriggerId, int) { return &m_values; }

int32_t CInstMemToFloatArray::R2L_GetInt(TriggerId, int) { return m_count; }

void CInstMemStereoToFloatArray::L2R_TriggerId(TriggerId, int i) {
  if (i == MemOverviewPins::In::kBlock || i == MemOverviewPins::In::kFramesPerPoint) Summarise();
}

void CInstMemStereoToFloatArray::UpdateInputType(int) { Summarise(); }

void CInstMemStereoToFloatArray::Summarise() {
  using namespace MemOverviewPins;
  for (FloatArray& line : m_lines) line.clear();
  CMemBlock* block = MemInputBlock(this, In::kBlock, NewTriggerId());
  const int32_t run = block ? MemInputInt(this, In::kFramesPerPoint, NewTriggerId()) : 0;
  const int32_t channels = block ? MemChannels(block) : 0;
  const int32_t frames = block ? (channels == 1 ? MemSize(block) / 4 : MemSize(block) / 8) : 0;
  // A block of less than one frame gives no points (the run would be 0 frames long).
  if (block && run > 0 && frames > 0) {
    // A run longer than the block becomes one point. 10 frames in runs of 4 give 2.5, cut to 2,
    // plus 1 for the short last run.
    const int32_t d = run < frames ? run : frames;
    const auto quotient = static_cast<float>(frames) / static_cast<float>(d);
    int32_t points = static_cast<int32_t>(quotient);
    if (frames % d > 0) ++points;
    for (FloatArray& line : m_lines) line.resize(static_cast<size_t>(points));
    const auto* samples = static_cast<const float*>(block->GetData());
    const int32_t stride = channels == 1 ? 1 : 2;
    float low[2] = {0, 0}, high[2] = {0, 0};
    size_t point = 0;
    for (int32_t f = 0; f < frames; ++f) {
      const float left = samples[f * stride];
      // In mono the stride of 1 makes this the same sample as left, so both pairs of lines come
      // out equal.
      const float right = samples[f * stride + stride - 1];
      // Starting from the run's first sample, not from 0, keeps the minimum of an all-positive run
      // above 0.
      if (f % d == 0) {
        low[0] = high[0] = left;
        low[1] = high[1] = right;
      }
      if (left < low[0]) low[0] = left;
      if (left > high[0]) high[0] = left;
      if (right < low[1]) low[1] = right;
      if (right > high[1]) high[1] = right;
      if (f % d == d - 1 || f == frames - 1) {
        const float values[4] = {low[0], high[0], low[1], high[1]};
        for (int k = 0; k < 4; ++k) {
          // The float division above can round: 16777217 frames in runs of 1 count as 16777216
          // points, and the line has to grow by one.
          if (point >= m_lines[k].size()) m_lines[k].resize(point + 1);
          m_lines[k][point] = values[k];
        }
        ++point;
      }
    }
  }
  m_points = static_cast<int32_t>(m_lines[0].size());
  for (int o : {Out::kMinLeft, Out::kMaxLeft, Out::kMinRight, Out::kMaxRight, Out::kPointCount})
    FireMemOutput(this, o, NewTriggerId());
}

FloatArray* CInstMemStereoToFloatArray::R2L_GetFloatArray(TriggerId, int i) {
  return i >= 0 && i < 4 ? &m_lines[i] : nullptr;
}

int32_t CInstMemStereoToFloatArray::R2L_GetInt(TriggerId, int i) {
  return i == MemOverviewPins::Out::kPointCount ? m_points : 0;
}
