#pragma once
// The I/O board component: reaches the board over USB HID (the generic HID component's device) or
// over a Bluetooth serial port (an internal serial component in hexadecimal mode), sends the L, S
// and P commands its inputs ask for, walks the board's reply sets into its outputs, keeps the data
// of the four module ports for the module components, and watches for a silent board.
#include <deque>
#include <memory>
#include <string>

#include "io/base/SlotList.h"
#include "io/hid/InstHID.h"

class CInstComPortString;

namespace BoardPins {
namespace In {
enum : int { kConnect, kPort, kL1, kL2, kL3, kL4, kS0, kS1, kS2, kS3, kS4, kS5, kS6, kS7, kP };
}
namespace Out {
enum : int {
  kConnected, kStatus, kB1, kB2, kB3, kB4, kA1, kA2, kA3, kA4, kD1, kD2, kD3, kD4, kD5, kZuver1, kZuver2, kZuver3,
  kZuver4
};
}
}  // namespace BoardPins

class CInstBrackenbox : public CInstHID {
 public:
  enum LinkMode { kUsb = 0, kBluetooth = 1 };
  // Polls without news after which a link counts as lost.
  static constexpr int kUsbStallPolls = 50;
  static constexpr int kBluetoothStallPolls = 200;
  // Polls after a USB open at which the L mask goes out again.
  static constexpr int kLRefreshPolls = 350;

  CInstBrackenbox(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBrackenbox() override;

  // The boards that are connected now, by board number.
  static CSlotList<CInstBrackenbox>& Boards();

  bool HasError() override { return m_attention; }
  void DrawErrorOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  int HitTestGui(Gdiplus::PointF point) override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  bool TriggerOnLinkChange(int i) override;
  void OnRemove() override;
  void OnInsert() override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

  void CloseDevice() override;
  void OnReport(const std::string& report) override;
  void OnDisconnected() override;
  bool IsDeviceOpen() override;
  std::string ReadLastReport() override;
  void AfterPoll() override;

  void Connect();
  void Disconnect();
  void OnConnected();

  // Services of the module components.
  std::string GetPortData(int clawIndex) const;
  bool SendCommand(const std::string& text);
  void RemoveQueuedCommands(const std::string& text);
  void AppendPending(const std::string& declaration);
  bool ClaimClaw(int claw, bool shared);
  void ReleaseClaw(int claw);
  bool ReserveZReply(int port);
  bool ReleaseZReply(int port);
  int HardwareRevision() const { return m_hardwareRevision; }
  int ZPort() const { return m_zPort; }
  int BoardNumber() const { return m_boardNumber; }

  // Bluetooth: a chunk the serial component received, as hexadecimal text.
  void AppendReceived(const CString& hex);

  bool Attention() const { return m_attention; }
  int LinkModeNow() const { return m_linkMode; }
  int ComPort() const { return m_comPort; }
  const std::string& PendingDeclarations() const { return m_pending; }
  const std::deque<std::string>& BluetoothQueue() const { return m_btQueue; }
  const std::string& DeviceName() const { return m_deviceName; }
  int PortKind(int port) const { return port >= 1 && port <= 5 ? m_portKinds[port - 1] : -1; }
  CInstComPortString* Serial() { return m_serial.get(); }

  // Bytes of module data in a C reply for each module kind.
  static int PayloadBytes(int kind);

 private:
  int32_t ExtId() const;
  void HandleInput(TriggerId id, int i);
  void SendSBlock(TriggerId id);
  int PValue(TriggerId id);
  void Register();
  void Unregister();
  void Repaint();
  void BluetoothTick();
  bool SerialConnected();

  // Protocol state.
  int m_boardNumber = 0;
  int m_lMask = 0;
  bool m_b[4] = {};
  bool m_d[5] = {};
  int m_a[5] = {};
  std::string m_portData[5];
  int m_portKinds[5] = {-1, -1, -1, -1, -1};
  TriggerId m_lastSId = 0;
  bool m_haveSId = false;
  std::string m_deviceName;
  bool m_outputsRewired = false;
  bool m_attention = false;
  int m_firmwareMajor = 0;
  int m_hardwareRevision = -1;
  int m_firmwareMinor = 0;
  int m_zuverSupported = 0;
  bool m_clawInUse[4] = {};
  bool m_clawShared[4] = {};
  int m_zPort = -1;

  // Link state.
  int m_linkMode = kUsb;
  std::string m_pending;
  int m_stall = 0;
  int m_lastCount = 0;
  bool m_lRefresh = false;
  int m_lCountdown = 0;
  std::unique_ptr<CInstComPortString> m_serial;
  bool m_serialCounted = true;
  int m_comPort = -1;
  std::deque<std::string> m_btQueue;
  bool m_registered = false;
  bool m_ready = false;
  std::string m_received;
  int m_chunks = 0;
};
