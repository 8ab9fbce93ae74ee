#pragma once
// The GSM/IO controller's text-message component: linked to the I/O component's device number,
// which fires every 10 ms while the controller is open, it advances its receive, send and poll
// steps each time, one controller operation at a time.
#include <deque>
#include <string>

#include "engine/component/Inst.h"

class CEmacsysDevice;

namespace GsmPins {
namespace In { enum : int { kDevice, kText, kNumber, kSend, kTake, kClear }; }
namespace Out { enum : int { kState, kSignal, kSendStatus, kWaiting, kTexts, kSenders }; }
}  // namespace GsmPins

class CInstEmacsysGSM : public CInst {
 public:
  CInstEmacsysGSM(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void UpdateInputType(int i) override;
  bool TriggerOnLinkChange(int i) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  StringArray* R2L_GetStringArray(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void ResolveDevice(TriggerId id);
  void ReceiveStep();
  void SendStep();
  void PollStep();
  void SetSendStatus(int status);
  void FireReceived();

  CEmacsysDevice* m_device = nullptr;
  int m_state = 0;
  int m_signal = 99;
  int m_sendStatus = 0;
  StringArray m_texts;
  StringArray m_senders;
  std::deque<std::string> m_outTexts;
  std::deque<std::string> m_outNumbers;
  int m_statusPolls = 0;
  int m_signalPolls = 0;
  int m_sendWait = 0;
};
