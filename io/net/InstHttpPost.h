#pragma once
// HTTP post component: sends a url-encoded form to a web server when triggered and offers the
// server's reply as text. The request runs on the triggering thread, from connecting to reading
// the whole reply (each network step waits at most 30 s).
#include "engine/component/Inst.h"

namespace HttpPostPins {
namespace In { enum : int { kServer, kPath, kNames, kValues, kPost }; }
namespace Out { enum : int { kSuccess, kReply }; }
}  // namespace HttpPostPins

class CInstHttpPost : public CInst {
 public:
  CInstHttpPost(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  bool R2L_GetBoolean(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void Post(TriggerId id);

  bool m_success = false;
  CString m_reply;
};
