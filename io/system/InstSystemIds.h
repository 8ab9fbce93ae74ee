#pragma once
// Identities of the machine: a new GUID per trigger (kept in the schematic), the serial number of
// the root file system (the first 8 hex digits of its UUID, empty without one) and the link-level
// addresses of the network adapters ("Not Supported" when they cannot be listed).
#include <string>

#include "engine/component/Inst.h"

namespace GenerateGuidPins {
namespace In { enum : int { kGenerate }; }
namespace Out { enum : int { kGuid }; }
}  // namespace GenerateGuidPins

namespace HDSerialPins {
namespace In { enum : int { kRead }; }
namespace Out { enum : int { kSerial }; }
}  // namespace HDSerialPins

namespace MacPins {
namespace In { enum : int { kRead }; }
namespace Out { enum : int { kAddresses }; }
}  // namespace MacPins

// A new random GUID as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
CString NewGuidText();
// The root file system's serial text: its UUID's first 8 hex digits as "%X", or "".
std::string RootVolumeSerial();
// The adapters' distinct 6-byte link-level addresses as "XX-XX-XX-XX-XX-XX", joined by ",".
std::string AdapterAddresses();

class CInstGenerateGuid : public CInst {
 public:
  CInstGenerateGuid(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int o) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;

 private:
  CString m_guid;
};

class CInstHDSerial : public CInst {
 public:
  CInstHDSerial(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int o) override;

 private:
  CString m_serial;
};

class CInstMAC : public CInst {
 public:
  CInstMAC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int o) override;

 private:
  CString m_addresses;
};
