#pragma once
// Generic USB HID component: lists the HID devices present, opens one by its position in the
// lists, writes output reports given as hexadecimal text, and reports each new input report. It is
// polled every 10 ms; the I/O board component builds on its device handling and poll.
#include <string>

#include "engine/runtime/InstIOComponentBase.h"
#include "io/hid/HidDevice.h"

namespace HidPins {
namespace In { enum : int { kPosition, kOpen, kClose, kReport, kSend, kRefresh }; }
namespace Out { enum : int { kConnected, kProducts, kMakers, kIds, kReport }; }
}  // namespace HidPins

class CInstHID : public CInstIOComponentTickerBase {
 public:
  CInstHID(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstHID() override;

  void OnRemove() override;
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int) override { return false; }
  bool R2L_GetBoolean(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  StringArray* R2L_GetStringArray(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

  // Operations the I/O board replaces.
  virtual void CloseDevice();
  virtual void OnReport(const std::string& report);
  virtual bool SendReport(const std::string& text);
  virtual void OnDisconnected() {}
  virtual void RemoveQueuedReports(const std::string& text);
  virtual bool IsDeviceOpen();
  virtual std::string ReadLastReport();
  virtual void AfterPoll() {}

  void RefreshDeviceList();
  // Closes the device, then opens the listed one at the position (input 0 when negative); fires
  // output 0 when it opened. Answers connected.
  bool OpenByPosition(int position);

  bool IsConnected() const { return m_connected; }
  CHidDevice& Device() { return m_device; }
  const StringArray& Products() const { return m_products; }
  const StringArray& Makers() const { return m_makers; }

 protected:
  void SetConnected(bool connected) { m_connected = connected; }
  void ClearReceived() { m_received.clear(); }
  // The poll of one tick: a failed read closes the device, a lost device is reported, and a new
  // input report is handed to OnReport.
  void PollDevice();

 private:
  CHidDevice m_device;
  bool m_connected = false;
  std::string m_received;
  StringArray m_products;
  StringArray m_makers;
  StringArray m_ids;
  bool m_listed = false;  // the lists hold the devices of the last listing since the load
};
