#pragma once
// The GSM/IO controller's I/O component: connects the controller, polls its digital and analog
// I/O every 10 ms, and publishes the device number through which GSM components reach it.
#include "engine/runtime/InstIOComponentBase.h"
#include "io/gsmio/EmacsysDevice.h"

namespace GsmIoPins {
namespace In { enum : int { kConnect, kOutput1 }; }  // inputs 1-16: output mask bits 0-15
namespace Out { enum : int { kConnected, kState1, kAnalog1 = 17, kDeviceNumber = 25 }; }
}  // namespace GsmIoPins

class CInstEmacsys : public CInstIOComponentTickerBase {
 public:
  CInstEmacsys(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstEmacsys() override;

  void OnRemove() override;
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

  CEmacsysDevice& Device() { return m_device; }
  int Mask() const { return m_mask; }

 private:
  void SetMaskBit(int bit, bool on) { m_mask = on ? (m_mask | (1 << bit)) : (m_mask & ~(1 << bit)); }

  CEmacsysDevice m_device;
  int m_deviceNumber = 0;
  bool m_connected = false;
  bool m_states[16] = {};
  int m_analog[8] = {};
  int m_mask = 0;
};
