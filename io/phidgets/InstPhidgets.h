#pragma once
// The base of the Phidgets device components: one device object of the library per component,
// opened from a text that names a local device by serial number or a remote one through a
// network server; attach and detach reports arrive from the library's threads as worker events.
#include <memory>

#include "engine/runtime/InstIOComponentBase.h"
#include "io/base/CallbackGuard.h"
#include "io/phidgets/PhidgetsLibrary.h"

namespace PhidgetsPins {
namespace In { enum : int { kOpen, kOpenText, kFirstDevice }; }
namespace Out { enum : int { kAttached }; }
}  // namespace PhidgetsPins

// How an open text asks for its device.
struct PhidgetsOpenRequest {
  enum Kind { kLocal, kRemote, kRemoteAddress } kind = kLocal;
  int serial = -1;
  CString server;  // server name or address
  int port = 0;
  CString password;
};
// Fields split at commas and line breaks, each trimmed; see the .cpp for the rules.
PhidgetsOpenRequest ParsePhidgetsOpenText(const CString& text);
// Three full stops, the first at index 1 or later and each further one at least two after it.
bool IsDottedAddress(const CString& text);

class CInstPhidgets;
using CPhidgetsGuard = CCallbackGuard<CInstPhidgets>;

class CInstPhidgets : public CInstIOComponentBase {
 public:
  // Worker-event codes of the base.
  enum : int { kAttachEvent = 0, kDetachEvent = -1 };

  CInstPhidgets(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgets() override;

  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  bool TriggerOnLinkChange(int i) override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  void OnRemove() override;

  bool IsAttached() const { return m_attached; }
  PhidgetHandle GetDevice() const { return m_device; }

 protected:
  void CreateDevice();
  // Creates the library object of the member's kind into m_device.
  virtual void CreateHandle() {}
  // Installs the member's data handlers, then the base's attach and detach handlers.
  virtual void SetHandlers();
  // Removes what SetHandlers installed.
  virtual void UnsetHandlers();
  // Library thread: posts the event (members may call the library first).
  virtual void OnAttach();
  virtual void OnDetach();
  virtual bool IsExpectedDevice(int) { return false; }
  // UI thread: the attach event (members may replace it).
  virtual void OnAttachEvent();
  // Triggers every linked input from `first` on that carries a value, in index order.
  void ReapplyInputs(int first);
  // Closes and deletes the device after cutting its handlers off. Every most-derived destructor
  // calls it first, so that no handler reaches a half-destroyed component.
  void ReleaseDevice();
  // The user pointer of every handler.
  void* HandlerContext() const { return m_guard.get(); }
  // The library when the check passes (the warning shown once); null otherwise.
  static const PhidgetsApi* CheckedApi();

  PhidgetHandle m_device = nullptr;
  bool m_attached = false;

 private:
  static int AttachHandler(PhidgetHandle, void* user);
  static int DetachHandler(PhidgetHandle, void* user);
  void Open();

  std::shared_ptr<CPhidgetsGuard> m_guard;
};
