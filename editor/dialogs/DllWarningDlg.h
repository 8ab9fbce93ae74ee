#pragma once
// The warning that a schematic needs an optional outside library family, one template per family
// (7500 to 7508), each with a link (7510) and a "don't show again" box (7509); and the walk that
// shows it once per family a module tree needs, leaving out the families the user silenced
// ("Hide DLL Warning").
#include <memory>

#include "engine/core/ProtocolTypes.h"
#include "platform/ui/dialogs/Dialog.h"

class CInstCustom;
class CStaticLink;

enum : UINT { IDC_DLL_WARNING_HIDE = 7509, IDC_DLL_WARNING_LINK = 7510 };

class CDLLWarningDlg : public CDialog {
 public:
  CDLLWarningDlg(UINT templateId, Window* parent);
  ~CDLLWarningDlg() override;
  int m_dontShowAgain = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  std::unique_ptr<CStaticLink> m_link;
};

// The warning template of one family bit (0 for anything but a single known bit).
UINT DllWarningTemplateId(DllFamily family);

// Walks the module tree in stored order and shows each family's warning at most once; ticked
// warnings join "Hide DLL Warning", which is saved when it changed.
void ShowRequiredDllWarnings(CInstCustom* root, Window* parent = nullptr);
