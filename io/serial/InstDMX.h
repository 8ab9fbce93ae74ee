#pragma once
// DMX512 output component: opens a USB DMX interface by index and keeps sending the 512 channel
// values last set as hexadecimal text.
#include "engine/component/Inst.h"
#include "io/serial/DmxOutput.h"

namespace DmxPins {
namespace In { enum : int { kIndex, kOpen, kClose, kChannels, kSend }; }
namespace Out { enum : int { kStatus }; }
}  // namespace DmxPins

class CInstDMX : public CInst {
 public:
  CInstDMX(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstDMX() override;

  void OnRemove() override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  CString R2L_GetString(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  CDmxOutput m_output;
  CString m_status = "Not Connected";
};
