#pragma once
// The base of the ZigBee device components: finds a node by its IEEE address, keeps the node's
// first end point with a report callback registered on it, keeps a status text and retries a
// search once a second. Library callbacks, and the connect and check inputs, reach the component
// as worker events, so that they run in order on the UI thread.
#include <memory>

#include "engine/runtime/InstIOComponentBase.h"
#include "io/base/CallbackGuard.h"
#include "io/zigbee/ZigBeeLibrary.h"

namespace NetvoxPins {
namespace In { enum : int { kAddress, kConnect, kCheck, kFirstDevice }; }
namespace Out { enum : int { kStatus, kPowerLevel, kFirstDevice }; }
}  // namespace NetvoxPins

class CInstNetvox;
using CZigBeeGuard = CCallbackGuard<CInstNetvox>;

class CInstNetvox : public CInstIOComponentBase {
 public:
  // Worker-event code of a library report.
  enum : int { kReportEvent = -1 };
  // Addresses longer than this are never looked up (the library's buffer holds 64 characters).
  static constexpr int kMaxAddress = 63;
  // Search retries, one a second, before a device is given up.
  static constexpr int kMaxRetries = 31;

  CInstNetvox(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstNetvox() override;

  void OnSyncEvent(SyncEvent* event) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;
  bool TriggerOnLinkChange(int i) override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  void OnRemove() override;
  CString R2L_GetString(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;

  const CString& GetStatus() const { return m_status; }
  ZigBeeEndPoint GetEndPoint() const { return m_endPoint; }
  int GetRetryCount() const { return m_retries; }

 protected:
  void Connect();
  void CheckAlive();
  void SetStatus(const CString& status);
  virtual void ClearValues() { m_powerLevel = 0; }
  // The readings after a report; the base reads the power level and fires outputs 0 and 1.
  virtual void ReadDevice();
  // Inputs from kFirstDevice on that act at once (not through worker events).
  virtual void OnDeviceInput(int i) { (void)i; }
  // Whether input i goes through a worker event.
  virtual bool QueuesInput(int i) const { return i < NetvoxPins::In::kFirstDevice; }
  // Worker events of the member's own inputs.
  virtual void OnInputEvent(int code) { (void)code; }
  // The library while the component has an end point of it; null otherwise.
  IZigBeeLibrary* DeviceLibrary() const { return m_endPoint ? m_library : nullptr; }

  ZigBeeEndPoint m_endPoint = nullptr;
  int m_powerLevel = 0;
  CString m_status = "Not Connected";

 private:
  static int ReportCallback(void* user, int32_t, int32_t, int32_t, int32_t report);
  void Register(IZigBeeLibrary* library, ZigBeeEndPoint endPoint);
  void Unregister();
  void KeepEndPoint(IZigBeeLibrary* library, ZigBeeEndPoint endPoint);
  void PostRetry();

  uint16_t m_retries = 0;
  IZigBeeLibrary* m_library = nullptr;     // the library of the end point
  ZigBeeEndPoint m_registered = nullptr;   // the end point whose callback list holds the guard
  IZigBeeLibrary* m_registeredLibrary = nullptr;
  CSynth* m_engine;                        // the engine that queues the retries
  std::shared_ptr<CZigBeeGuard> m_guard;
};
