#include "io/serial/DmxOutput.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstring>

namespace {
std::atomic<CDmxOutput::Pause> g_pause{nullptr};
}  // namespace

CDmxOutput::Pause CDmxOutput::SetPause(Pause pause) { return g_pause.exchange(pause); }

CDmxOutput::CDmxOutput() = default;

CDmxOutput::~CDmxOutput() { Close(); }

void CDmxOutput::Wait(int ms) {
  if (Pause pause = g_pause.load()) {
    pause(ms);
    return;
  }
  std::unique_lock<std::mutex> hold(m_waitLock);
  m_wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

int CDmxOutput::Open(int index) {
  if (m_opened) return m_state;
  std::unique_ptr<IDmxPort> port = MakeDmxPort();
  if (!port || !port->Open(index)) return 0;
  m_state = 1;
  int failed = 0;
  if (!port->Reset()) {
    failed = -1;
  } else if (!port->SetBaudRate(250000)) {
    failed = -2;
  } else if (!port->SetLine8N2()) {
    failed = -3;
  } else if (!port->SetNoFlowControl()) {
    failed = -4;
  }
  if (failed) {
    // A device that cannot be configured is closed again, not left open without frames.
    port->Close();
    m_state = 0;
    return failed;
  }
  port->ClearRts();
  port->Purge();
  m_stop = false;
  Wait(kSettleMs);
  m_port = std::move(port);
  m_startCode = 0;
  m_thread = std::thread(&CDmxOutput::SendFrames, this);
  // The frames keep their pace at the highest priority the system grants; without the right to
  // raise it they run at normal priority.
  sched_param priority{};
  priority.sched_priority = sched_get_priority_max(SCHED_FIFO);
  pthread_setschedparam(m_thread.native_handle(), SCHED_FIFO, &priority);
  m_opened = true;
  return m_state;
}

void CDmxOutput::SendFrames() {
  uint8_t frame[kChannels];
  while (!m_stop.load()) {
    {
      std::lock_guard<std::mutex> hold(m_bufferLock);
      std::memcpy(frame, m_buffer.data() + (m_firstHalf ? 0 : kChannels), kChannels);
    }
    // Write errors are passed over: the frames go on until the output closes.
    m_port->SetBreak(true);
    m_port->SetBreak(false);
    m_port->Write(&m_startCode, 1);
    m_port->Write(frame, kChannels);
    Wait(kFramePauseMs);
  }
}

void CDmxOutput::Close() {
  {
    std::lock_guard<std::mutex> hold(m_waitLock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  if (m_port) m_port->Close();
  m_port.reset();
  m_state = 0;
  m_opened = false;
}

void CDmxOutput::SetChannels(const uint8_t* channels) {
  std::lock_guard<std::mutex> hold(m_bufferLock);
  if (m_firstHalf) {
    std::memcpy(m_buffer.data() + kChannels, channels, kChannels);
    m_firstHalf = false;
  } else {
    std::memcpy(m_buffer.data(), channels, kChannels);
    m_firstHalf = true;
  }
}
