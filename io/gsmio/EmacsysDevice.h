#pragma once
// The GSM/IO controller on USB HID: 16 digital outputs, 16 digital states, 8 analog inputs and a
// modem for text messages. Finds the controller by its device id, writes 65-byte command reports,
// keeps what the replies carry (read by its own reader thread), and lets one operation run at a
// time through a gate with time-outs.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "io/base/SlotList.h"
#include "io/hid/HidBackend.h"

class CEmacsysDevice {
 public:
  enum Operation { kIo = 1, kStatus = 2, kSignal = 3, kSending = 4, kReceiving = 5 };
  static constexpr const char* kDeviceId = "vid_04d8&pid_fd37&rev_1000";
  // The longest phone number a KT report holds (with its command bytes and the closing zero).
  static constexpr size_t kMaxNumber = 61;

  CEmacsysDevice() = default;
  ~CEmacsysDevice();
  CEmacsysDevice(const CEmacsysDevice&) = delete;
  CEmacsysDevice& operator=(const CEmacsysDevice&) = delete;

  // The controllers that GSM components reach by number.
  static CSlotList<CEmacsysDevice>& Devices();

  bool Open();
  void Close();
  bool IsOpen() const { return m_open.load(); }
  bool RequestOperation(int operation);
  void PollIO(int mask);
  void StartReceive();
  void SendMessage(const std::string& text, const std::string& number);
  void SendNextPart();

  // Command writers.
  void WriteBB(int mask);
  void WriteKA();
  void WriteKB();
  void WriteKC(char flag);
  void WriteKD();
  void WriteKS();
  void WriteKN();
  void WriteKP();

  // State the replies carry.
  int Signal() const { return m_signal; }
  bool Registered() const { return m_registered; }
  int NetworkStatus() const { return m_networkStatus; }
  bool MessageWaiting() const { return m_messageWaiting; }
  int SendPhase() const { return m_sendPhase; }
  int ReceivePhase() const { return m_receivePhase; }
  void SetSendPhase(int phase) { m_sendPhase = phase; }
  void SetReceivePhase(int phase) { m_receivePhase = phase; }
  bool StatusPending() const { return m_statusPending; }
  bool SignalPending() const { return m_signalPending; }
  bool IoPending() const { return m_ioPending; }
  bool State(int k) const { return m_states[k].load(); }
  int Analog(int k) const { return m_analog[k].load(); }
  bool HasOutgoingText() const;
  std::string ReceivedText() const;
  std::string Sender() const;
  bool ReadFailed() const { return m_readFailed.load(); }

  // One input report (report id first) as the reader applies it; tests feed replies through it.
  void ApplyReply(const uint8_t* report, size_t count);

 private:
  bool WriteCommand(const std::string& bytes);
  void Read();

  std::unique_ptr<IHidHandle> m_handle;
  std::mutex m_writeLock;
  std::thread m_reader;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_readFailed{false};
  std::atomic<int> m_signal{99};
  std::atomic<bool> m_registered{false};
  std::atomic<int> m_networkStatus{0};
  std::atomic<bool> m_messageWaiting{false};
  std::atomic<int> m_pageCounter{0};
  std::atomic<int> m_partCounter{0};
  std::atomic<int> m_sendPhase{0};
  std::atomic<int> m_receivePhase{0};
  std::atomic<bool> m_statusPending{false};
  std::atomic<bool> m_signalPending{false};
  std::atomic<bool> m_ioPending{false};
  std::atomic<bool> m_states[16] = {};
  std::atomic<int> m_analog[8] = {};
  int m_waitCounter = 0;  // UI thread
  int m_operation = 0;    // UI thread
  mutable std::mutex m_textLock;
  std::string m_received;
  std::string m_sender;
  std::string m_outgoing;
};
