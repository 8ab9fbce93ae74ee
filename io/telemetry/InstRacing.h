#pragma once
// The racing telemetry component: while input 0 is true a reader thread polls the simulator's
// shared-memory block, formats each new sample into one text and hands it to the UI thread; the
// component publishes a connected flag and the text. The reader keeps trying until a first
// connection and ends by itself once it loses one.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/runtime/SyncInst.h"

namespace RacingPins {
namespace In { enum : int { kRun }; }
namespace Out { enum : int { kConnected, kText }; }
}  // namespace RacingPins

class CInstRacing : public CSyncInst {
 public:
  // Worker-event codes: a new text; the connection was lost.
  enum : int { kTextEvent = 2, kLostEvent = 3 };

  CInstRacing(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstRacing() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void OnRemove() override;
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  void OnSyncEvent(SyncEvent* event) override;

  bool IsReading() const { return m_running.load(); }

 private:
  void StartReader();
  // Stops and joins the reader (it checks for the stop at least every 16 ms); with fire, a set
  // connected flag is cleared and output 0 fires.
  void StopReader(bool fire);
  void ReaderThread();
  // Reader thread: a pause that a stop cuts short.
  void Pause(int ms);

  bool m_connected = false;
  CString m_text;
  std::thread m_thread;
  std::atomic<bool> m_running{false};  // the reader thread has not ended
  std::mutex m_stopLock;
  std::condition_variable m_stopSignal;
  bool m_stop = false;
};
