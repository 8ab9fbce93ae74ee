#pragma once
// The plug-in export dialog: a tab control with a VST 2 page and a VST 3 page, each a child dialog
// editing the dialog's 32- and 64-bit records. The records start from the application settings,
// else from what the engine keeps for the module, else from the module (its label, its
// instrument shape, its plug-in information component). A page's export button finishes: the
// records go back to the engine and the application settings and the export kind is kept (1 VST
// 2, 3 VST 3).
#include "editor/dialogs/ExportDialogTemplates.h"
#include "platform/ui/dialogs/Dialog.h"
#include "plugin/base/ExportSettings.h"

class CInstCustom;
class CExportVst;

// What both pages share: the owner's records, the enable rules, folders and finishing.
class CExportVstTabBase : public CDialog {
 public:
  CExportVstTabBase(UINT templateId, CExportVst& owner) : CDialog(templateId), m_owner(owner) {}
  // Runs the enable rules on the controls as they stand.
  void ApplyEnableRules();

 protected:
  bool OnCommand(UINT id, UINT code) override;
  // Ids of this page's controls.
  virtual UINT Id(int which) const = 0;
  virtual CString& Folder(int record) = 0;
  virtual bool Exported(int record) const = 0;
  virtual const CString& Name() const = 0;
  virtual int Kind() const = 0;
  // Members to controls without the change notices reading them back half-way.
  void Load();
  enum { kExport32, kExport64, kName, kFolder32, kFolder64, kBrowse32, kBrowse64, kFinish };
  CExportVst& m_owner;
  bool m_loading = false;
};

class CExportVst2Tab : public CExportVstTabBase {
 public:
  explicit CExportVst2Tab(CExportVst& owner) : CExportVstTabBase(IDD_EXPORT_VST2, owner) {}

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  bool OnCommand(UINT id, UINT code) override;
  UINT Id(int which) const override;
  CString& Folder(int record) override;
  bool Exported(int record) const override;
  const CString& Name() const override;
  int Kind() const override { return 1; }
};

class CExportVst3Tab : public CExportVstTabBase {
 public:
  explicit CExportVst3Tab(CExportVst& owner) : CExportVstTabBase(IDD_EXPORT_VST3, owner) {}

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  bool OnCommand(UINT id, UINT code) override;
  UINT Id(int which) const override;
  CString& Folder(int record) override;
  bool Exported(int record) const override;
  const CString& Name() const override;
  int Kind() const override { return 3; }
};

class CExportVst : public CDialog {
 public:
  CExportVst(CInstCustom* module, Window* parent);

  // The chosen export kind after IDOK: 1 VST 2, 3 VST 3 (0 before).
  int GetExportKind() const { return m_exportKind; }
  // Ends the dialog from a page's export button with that page's kind.
  void Finish(int kind);

  CVstExportPair m_vst;
  CVst3ExportPair m_vst3;

 protected:
  bool OnInitDialog() override;
  bool OnNotify(UINT id, UINT code) override;

 private:
  void SelectPage(int index);

  CInstCustom* m_module;
  CExportVst2Tab m_vst2Tab;
  CExportVst3Tab m_vst3Tab;
  int m_shownPage = 0;
  int m_exportKind = 0;
};
