/*
 * Starts and stops the process's ZigBee network and publishes its state. A trigger on the start
 * input runs InitialiseNetwork, which updates the shared flag and status text, and then fires the
 * outputs whether or not the start succeeded. The getters read that shared state, so all instances
 * report the same network.
 */
#include "io/zigbee/InstNetvoxUSB.h"

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/zigbee/ZigBeeLibrary.h"

namespace NU = NetvoxUsbPins;

namespace {

bool g_networkUp = false;
CString g_networkStatus = "Not Connected";

}  // namespace

bool ZigBeeNetworkUp() { return g_networkUp; }
const CString& ZigBeeNetworkStatus() { return g_networkStatus; }

CInstNetvoxUSB::CInstNetvoxUSB(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                           static_cast<uint16_t>(y)) {}

void CInstNetvoxUSB::OnRemove() {
  CInstIOComponentBase::OnRemove();
  // Without a running network there is nothing to invalidate, so a second removal does not reach
  // the library.
  if (!g_networkUp) return;
  if (IZigBeeLibrary* library = ZigBeeLibrary()) library->Invalidate();
  g_networkUp = false;
  g_networkStatus = "Not Connected";
}

void CInstNetvoxUSB::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

DllFamily CInstNetvoxUSB::GetRequiredDlls() { return kDllZigBee; }

// True for the linked setting inputs, 1 and 2; the start input, 0, is excluded.
bool CInstNetvoxUSB::TriggerOnLinkChange(int i) { return i > NU::In::kStart && InLinked(this, i); }

void CInstNetvoxUSB::L2R_TriggerId(TriggerId id, int i) {
  if (i != NU::In::kStart || !GetSynth() || !CheckZigBeeDlls(true, true)) return;
  InitialiseNetwork();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

void CInstNetvoxUSB::InitialiseNetwork() {
  const int32_t first = InInt(this, NU::In::kSetting1, NewTriggerId());
  const int32_t second = InInt(this, NU::In::kSetting2, NewTriggerId());
  // Lowered before the checks, so a rejected setting or a failed start leaves the network marked
  // as down.
  g_networkUp = false;
  IZigBeeLibrary* library = ZigBeeLibrary();
  if (second < 1 || first < 0 || !library) return;
  ZigBeeSettings settings;
  // Field 0 and those after the second setting keep their zeros.
  settings.fields[1] = first;
  settings.fields[2] = second;
  switch (library->Initialize(settings, this)) {
    case kZigBeeStarted:
      g_networkStatus = "Connected";
      g_networkUp = true;
      library->ClearNodes();
      break;
    case kZigBeeLibrariesMissing: g_networkStatus = "Netvox DLLs Missing"; break;
    case kZigBeeNoCoordinator: g_networkStatus = "Device Not Found"; break;
    default: break;
  }
}

CString CInstNetvoxUSB::R2L_GetString(TriggerId, int o) {
  return o == NU::Out::kNetworkStatus ? g_networkStatus : CString();
}

bool CInstNetvoxUSB::R2L_GetBoolean(TriggerId, int) { return g_networkUp; }
