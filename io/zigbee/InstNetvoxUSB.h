#pragma once
// The ZigBee coordinator component: starts the ZigBee network through the library and keeps the
// process-wide network flag and status that every ZigBee device component checks.
#include "engine/runtime/InstIOComponentBase.h"

namespace NetvoxUsbPins {
namespace In { enum : int { kStart, kSetting1, kSetting2 }; }
namespace Out { enum : int { kNetworkUp, kNetworkStatus }; }
}  // namespace NetvoxUsbPins

// The network of the process, UI thread only: up once a coordinator started it.
bool ZigBeeNetworkUp();
const CString& ZigBeeNetworkStatus();

class CInstNetvoxUSB : public CInstIOComponentBase {
 public:
  CInstNetvoxUSB(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void OnRemove() override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int o) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;

 private:
  void InitialiseNetwork();
};
