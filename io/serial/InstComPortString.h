#pragma once
// Serial port component: lists the machine's ports, opens one on a short-lived connect thread,
// configures the line on the UI thread, and runs one I/O thread that reads byte by byte (single
// bytes, or lines ended by a terminator byte) and writes queued texts (plain with a trailing zero
// byte unless asked otherwise, or hexadecimal text as bytes). Everything the threads learn reaches
// the component as SyncEvents; a log text records what happened. A line that fails or hangs up
// closes the port, with one debug line and one log line that give the reason.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/runtime/SyncInst.h"

namespace ComPortPins {
namespace In {
enum : int {
  kPort, kBaud, kStopBits, kParity, kByteSize, kOpen, kClose, kText, kTerminator, kSend, kHex, kLog, kClearLog,
  kNoZero, kListPorts, kClearQueue
};
}
namespace Out { enum : int { kOpen, kReceived, kSent, kLog, kPorts, kConnecting, kQueued }; }
}  // namespace ComPortPins

// Base of serial-port components: the engine counts them while they are in the schematic.
class CInstComPortBase : public CSyncInst {
 public:
  CInstComPortBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  bool IsComPort() override { return true; }
  void OnInsert() override;
  void OnRemove() override;
};

class CInstComPortString : public CInstComPortBase {
 public:
  CInstComPortString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstComPortString() override;

  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  IntArray* R2L_GetIntArray(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnSyncEvent(SyncEvent* event) override;

  void OpenPort(int n);
  void ClosePort();
  void QueueText(const CString& text);
  void ClearSendQueue();
  bool IsPortOpen() const { return m_open; }
  bool IsConnecting() const { return m_connecting; }

  // For a component that drives this one from inside: the baud rate while input 1 is unlinked,
  // hexadecimal mode, the log switch, and a receiver that takes every received text in place of
  // the outputs (on the UI thread).
  void SetDefaultBaud(int baud) { m_defaultBaud = baud; }
  void SetHexMode(bool hex) { m_hex = hex; }
  void SetLogging(bool logging) { m_logging = logging; }
  void SetReceiver(std::function<void(const CString&)> receiver) { m_receiver = std::move(receiver); }

 protected:
  // I/O thread.
  virtual void WriteText(const CString& text);
  virtual void ReadByte();

 private:
  // Shared with the connect threads, which may outlive the component.
  struct Attempt {
    std::mutex lock;
    bool alive = true;
    int serial = 0;
    CInstComPortString* owner = nullptr;
  };
  static void TryOpenPort(std::shared_ptr<Attempt> attempt, int n, int serial);
  void ConfigurePort();
  void UpdateTerminator(TriggerId id);
  void AddLog(const CString& text);
  void IoLoop();
  // I/O thread: a read or write error or a hang-up ends the thread and closes the port.
  void LosePort(const std::string& reason);
  void OnPortLost(const CString& reason);
  void Fire(int o);

  std::mutex m_ioLock;
  std::deque<CString> m_queue;
  int32_t m_queuedBytes = 0;
  int m_port = -1;
  int m_fd = -1;
  bool m_open = false;
  std::atomic<bool> m_logging{true};
  std::atomic<bool> m_hex{false};
  bool m_connecting = false;
  std::atomic<bool> m_noZero{false};
  std::thread m_ioThread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_lost{false};
  CString m_line;  // I/O thread only
  CString m_received;
  CString m_log;
  std::atomic<int> m_terminator{-1};
  std::atomic<bool> m_hasTerminator{false};
  IntArray m_ports;
  std::shared_ptr<Attempt> m_attempt;
  int m_defaultBaud = 9600;
  std::function<void(const CString&)> m_receiver;
};
