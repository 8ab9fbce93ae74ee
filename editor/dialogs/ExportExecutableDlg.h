#pragma once
// The stand-alone program export dialog: the 32- and 64-bit records (export box, icon, folder) and
// the options they share. The records start from the application settings, else from what the
// engine keeps for the module, else from the module (its label, its plug-in information
// component). OK stores them for the module in the engine and in the application settings.
#include <memory>

#include "editor/dialogs/ExportDialogTemplates.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/ui/dialogs/Dialog.h"
#include "plugin/base/ExportSettings.h"

class CInstCustom;

class CExportExecutableDlg : public CDialog {
 public:
  CExportExecutableDlg(CInstCustom* module, Window* parent);
  ~CExportExecutableDlg() override;

  // The record's icon path becomes the path (the default icon file when empty) and its picture
  // shows the icon read from it; a file without a readable icon falls back to the default file.
  void SetIcon(int record, const CString& path);
  // The icon the record's picture shows (null when none could be read).
  const Gdiplus::Bitmap* GetShownIcon(int record) const { return m_icons[record & 1].get(); }

  void OnOK() override;

  CExeExportPair m_exe;  // [0] 32 bit, [1] 64 bit

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  bool OnCommand(UINT id, UINT code) override;

 private:
  // Members to controls without the change notices reading them back half-way.
  void Load();
  void ApplyEnableRules();
  bool CanFinish() const;
  void ChooseIcon(int record);

  CInstCustom* m_module;
  std::unique_ptr<Gdiplus::Bitmap> m_icons[2];
  bool m_loading = false;
};
