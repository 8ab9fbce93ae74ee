/*
 * Adds blocks up into a window and publishes the load when the window closes.
 */
#include "engine/runtime/CpuLoadMeter.h"

#include <thread>

CCpuLoadMeter::CCpuLoadMeter() {
  const unsigned processors = std::thread::hardware_concurrency();
  m_scale = 1.0f / static_cast<float>(processors ? processors : 1);
}

void CCpuLoadMeter::Reset() {
  m_busySeconds = 0.0f;
  m_blockSeconds = 0.0f;
  m_load = -1.0f;
}

void CCpuLoadMeter::AddMeasurement(float busy, float block) {
  m_busySeconds += busy;
  m_blockSeconds += block;
  if (m_blockSeconds > 0.5f) {
    // With 4 processors, 0.3 s busy in 0.6 s of audio gives 0.25 * 0.5 = 0.125.
    m_load = m_scale * m_busySeconds / m_blockSeconds;
    m_busySeconds = 0.0f;
    m_blockSeconds = 0.0f;
  }
}
