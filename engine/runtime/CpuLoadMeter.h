#pragma once
// The share of real time an engine spends computing audio, averaged over at least half a second
// of audio and divided among the processors. -1 until measured.
class CCpuLoadMeter {
 public:
  CCpuLoadMeter();
  void Reset();
  // busy: seconds spent on a block; block: seconds of audio in it.
  void AddMeasurement(float busy, float block);
  float GetLoad() const { return m_load; }
  float GetScale() const { return m_scale; }

 private:
  float m_busySeconds = 0.0f;
  float m_blockSeconds = 0.0f;
  float m_load = -1.0f;
  float m_scale;
};
