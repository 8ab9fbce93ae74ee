#pragma once
// The automatic panel sets of a module without a panel of its own. The front-panel set is a hidden
// front panel whose View input receives, through a wireless input, what its sub-modules' panels
// draw, and whose View output goes on through a wireless output; the properties set is a hidden
// properties panel whose View output is broadcast under the label "Properties". A set has the
// module as parent of its parts without placing them (or its links) in the module's contents: it
// owns them, and switches them on and off as a whole.
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"

class CInstModuleGui;
class CInstWirelessIn;

class CAutoPanelSetBase {
 public:
  CAutoPanelSetBase(const CAutoPanelSetBase&) = delete;
  CAutoPanelSetBase& operator=(const CAutoPanelSetBase&) = delete;
  virtual ~CAutoPanelSetBase();

  // Switches the parts on (links back in place, panel registered) or off; nothing when the state
  // does not change. Clears the suspended mark either way.
  void SetActive(bool on);
  // Switches an active set off because the module has a panel of that kind of its own.
  void Suspend();
  bool IsActive() const { return m_active != 0; }
  bool IsSuspended() const { return m_suspended != 0; }
  CInstModuleGui* GetPanel() const { return m_pPanel; }
  CInstWirelessOut* GetWirelessOut() const { return m_pWirelessOut; }

 protected:
  explicit CAutoPanelSetBase(CInstCustom* module) : m_pModule(module) {}
  // Called by the derived constructors once the parts and links exist (they are in place then).
  void Finish(bool active);
  CLink* Connect(CConnectorOut* source, CConnectorIn* target);

  CInstCustom* m_pModule;
  uint8_t m_active = 1;
  uint8_t m_suspended = 0;
  CInstModuleGui* m_pPanel = nullptr;
  CInstWirelessOut* m_pWirelessOut = nullptr;
  std::vector<CInst*> m_parts;
  std::vector<CLink*> m_links;

 private:
  void SwitchOff();
};

class CAutoFrontPanelSet : public CAutoPanelSetBase {
 public:
  CAutoFrontPanelSet(CInstCustom* module, bool active);
  CInstWirelessIn* GetWirelessIn() const { return m_pWirelessIn; }
  // Block of the module record: panel record, order of the wireless input (16-bit, read from
  // version 61), wireless output state (read from version 101).
  void Save(CArchive& ar);
  void Load(CArchive& ar, int version);

 private:
  CInstWirelessIn* m_pWirelessIn = nullptr;
};

class CAutoPropertiesSet : public CAutoPanelSetBase {
 public:
  CAutoPropertiesSet(CInstCustom* module, bool active);
  // Block of the module record: panel record, wireless output state (read from version 101).
  void Save(CArchive& ar);
  void Load(CArchive& ar, int version);
};
