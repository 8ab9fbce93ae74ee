/*
 * Translates triggers into calls on a single CDmxOutput. Open and close also set the status text
 * and fire it, while send replaces all channel values at once, whether or not a device is open.
 */
#include "io/serial/InstDMX.h"

#include <algorithm>

#include "io/base/DllChecks.h"
#include "io/base/HexText.h"
#include "io/base/IoPins.h"

namespace DP = DmxPins;

CInstDMX::CInstDMX(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CInstDMX::~CInstDMX() { m_output.Close(); }

void CInstDMX::OnRemove() {
  CInst::OnRemove();
  m_output.Close();
}

void CInstDMX::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

DllFamily CInstDMX::GetRequiredDlls() { return kDllFtdi; }

CString CInstDMX::R2L_GetString(TriggerId, int o) { return o == DP::Out::kStatus ? m_status : CString(); }

void CInstDMX::L2R_TriggerId(TriggerId id, int i) {
  if (!GetSynth() || !CheckFtdiDll(true, true)) return;
  switch (i) {
    case DP::In::kOpen: {
      const int index = InInt(this, DP::In::kIndex, id);
      // Closed first because Open on an opened output returns its state without looking at the
      // index.
      m_output.Close();
      // A missing device (0) and a failed configuration (negative) give the same text.
      m_status = m_output.Open(index) >= 1 ? "Connected" : "Not found or In Use";
      FireOut(this, DP::Out::kStatus, id);
      break;
    }
    case DP::In::kClose:
      m_output.Close();
      m_status = "Not Connected";
      FireOut(this, DP::Out::kStatus, id);
      break;
    case DP::In::kSend: {
      const std::string text = InString(this, DP::In::kChannels, id).str();
      // Two digits per channel: "FF8000" sets the first three to 255, 128 and 0, and the rest
      // become 0. Digits beyond 1024 are ignored.
      const size_t n = std::min(text.size() / 2, static_cast<size_t>(CDmxOutput::kChannels));
      uint8_t frame[CDmxOutput::kChannels] = {};
      HexTextToBytes(text.data(), n, frame);
      m_output.SetChannels(frame);
      break;
    }
    default: break;
  }
}
