/*
 * Runs the dialog that collects the settings for exporting a module as a program, held as a pair
 * of records with the 32-bit one first. The constructor picks the starting values and OnInitDialog
 * shows them; from then on UpdateData moves them between m_exe and the controls, and
 * ApplyEnableRules follows the export flags. m_loading is set while code writes to the controls,
 * so that the change notices this raises are not read as typing. OnOK stores the pair with the
 * module's synth, if there is one, and in the application settings.
 */
#include "editor/dialogs/ExportExecutableDlg.h"

#include "editor/dialogs/ExportDialogRules.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/IconFile.h"
#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/controls/DialogControls.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/dialogs/FileDialogs.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"
#include "plugin/base/ModuleExportRecords.h"
#include "values/system/InstVstPluginInfo.h"

namespace {

constexpr int kInfoComponentType = 607;

// Per record: export box, picture, choose and default icon buttons, folder edit, browse button.
struct RecordIds {
  UINT exportBox, picture, chooseIcon, defaultIcon, folder, browse;
};
constexpr RecordIds kRecordIds[2] = {
    {ExeCtl::kExport32, ExeCtl::kIcon32, ExeCtl::kChooseIcon32, ExeCtl::kDefaultIcon32, ExeCtl::kFolder32, ExeCtl::kBrowse32},
    {ExeCtl::kExport64, ExeCtl::kIcon64, ExeCtl::kChooseIcon64, ExeCtl::kDefaultIcon64, ExeCtl::kFolder64, ExeCtl::kBrowse64},
};

// The record a control of the two rows belongs to (-1 for other controls).
int RecordOf(UINT id, UINT RecordIds::*which) {
  // The member pointer chooses the column: 8718 looked up as browse gives 1, looked up as folder
  // it gives -1.
  for (int r = 0; r < 2; ++r)
    if (kRecordIds[r].*which == id) return r;
  return -1;
}

}  // namespace

CExportExecutableDlg::CExportExecutableDlg(CInstCustom* module, Window* parent)
    : CDialog(IDD_EXPORT_EXE, parent), m_module(module) {
  RegisterExportDialogTemplates();
  // Lowest in rank: the application-wide values, replaced below by whatever is known about this
  // module.
  m_exe = CAppSettings::Instance().m_exeExport;
  CSynth* synth = module ? module->GetSynth() : nullptr;
  if (synth) {
    if (const CExeExportSettingsPair* stored = FindExeExportSettings(*synth, module)) {
      m_exe = stored->m_records;
      // Settings stored for this very module win as a whole; its label and info component are not
      // consulted.
      return;
    }
  }
  if (!module) return;
  const CString& label = module->GetLabel();
  auto* info = dynamic_cast<CInstVstPluginInfo*>(module->FindChildByTypeRecursive(kInfoComponentType));
  for (CExeExportSettings& e : m_exe) {
    // Both records get the label first, and a plug-in name from the info component then overrides
    // it; empty texts leave the earlier value.
    if (!label.IsEmpty()) e.m_name = label;
    if (!info) continue;
    if (!info->GetPluginName().IsEmpty()) e.m_name = info->GetPluginName();
    if (!info->GetOutputFolder().IsEmpty()) e.m_folder = info->GetOutputFolder();
  }
}

CExportExecutableDlg::~CExportExecutableDlg() {
  // The pictures stop showing the icons before they go.
  for (const RecordIds& ids : kRecordIds)
    if (Window* picture = GetDlgItem(ids.picture)) picture->SendMessage(STM_SETIMAGE, 0, 0);
}

void CExportExecutableDlg::SetIcon(int record, const CString& path) {
  record &= 1;
  CString& iconPath = m_exe[static_cast<size_t>(record)].m_iconPath;
  // path can be this same field, as when OnInitDialog passes it, so it must not be read again
  // after the assignment.
  iconPath = path.IsEmpty() ? GetIconFilePath() : path;
  std::unique_ptr<Gdiplus::Bitmap> icon = LoadIconFile(iconPath.str());
  if (!icon) {
    // The record takes over the default path too, so it no longer names the file that failed to
    // load.
    iconPath = GetIconFilePath();
    icon = LoadIconFile(iconPath.str());
  }
  if (Window* picture = GetDlgItem(kRecordIds[record].picture))
    picture->SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(static_cast<Gdiplus::Image*>(icon.get())));
  // The old bitmap is destroyed here, after the picture has been given the new one; the other way
  // round, the picture would for a moment hold a dangling pointer.
  m_icons[record] = std::move(icon);
}

bool CExportExecutableDlg::OnInitDialog() {
  for (int r = 0; r < 2; ++r) SetIcon(r, m_exe[static_cast<size_t>(r)].m_iconPath);
  Load();
  return true;
}

void CExportExecutableDlg::DoDataExchange(CDataExchange* dx) {
  // The shared fields are bound to the first record alone. On saving, the copy at the end brings
  // the second into line; on loading, the second's shared fields stay as they are.
  CExeExportSettings& e = m_exe[0];
  DDX_Check(dx, ExeCtl::kExport32, m_exe[0].m_export);
  DDX_Check(dx, ExeCtl::kExport64, m_exe[1].m_export);
  DDX_Text(dx, ExeCtl::kFolder32, m_exe[0].m_folder);
  DDX_Text(dx, ExeCtl::kFolder64, m_exe[1].m_folder);
  DDX_Text(dx, ExeCtl::kName, e.m_name);
  DDX_Check(dx, ExeCtl::kFullScreen, e.m_startFullScreen);
  DDX_Check(dx, ExeCtl::kEscapeQuits, e.m_allowEscToQuit);
  DDX_Check(dx, ExeCtl::kRightClickMenu, e.m_showRightClickMenu);
  DDX_Check(dx, ExeCtl::kLaunch, e.m_launchOnCompletion);
  DDX_Check(dx, ExeCtl::kUpx, e.m_applyUpx);
  DDX_Check(dx, ExeCtl::kEmbedDlls, e.m_embedAllDlls);
  DDX_Check(dx, ExeCtl::kDevicesMenu, e.m_showDevicesMenu);
  DDX_Check(dx, ExeCtl::kWaveTables, e.m_createWaveTableFiles);
  DDX_Check(dx, ExeCtl::kDefaultAudio, e.m_startDefaultAudio);
  DDX_Check(dx, ExeCtl::kLoadingScreen, e.m_showLoadingScreen);
  if (dx->m_bSaveAndValidate) CopySharedToSecond(m_exe);
}

void CExportExecutableDlg::Load() {
  m_loading = true;
  UpdateData(false);
  m_loading = false;
  ApplyEnableRules();
}

bool CExportExecutableDlg::CanFinish() const {
  return CanFinishExport(m_exe[0].m_export, m_exe[0].m_folder, m_exe[1].m_export, m_exe[1].m_folder, m_exe[0].m_name);
}

void CExportExecutableDlg::ApplyEnableRules() {
  if (!GetSafeHwnd()) return;
  for (int r = 0; r < 2; ++r) {
    const bool on = m_exe[static_cast<size_t>(r)].m_export;
    const RecordIds& ids = kRecordIds[r];
    for (UINT id : {ids.folder, ids.browse, ids.chooseIcon, ids.defaultIcon}) EnableDlgItem(id, on);
  }
  EnableDlgItem(IDOK, CanFinish());
}

void CExportExecutableDlg::ChooseIcon(int record) {
  FileDialogRequest request;
  request.kind = FileDialogKind::Open;
  request.title = "Select an icon for your application";
  request.defaultExtension = "ico";
  request.fileName = "myicon.ico";
  request.filter = "Icon Files (*.ico)|*.ico||";
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
  const std::optional<std::string> chosen = ShowFileDialog(request);
  if (!chosen || chosen->empty()) return;
  const CString path(chosen->c_str());
  // A name entered for a file that does not exist leaves the icon as it was.
  if (FileExists(path)) SetIcon(record, path);
}

bool CExportExecutableDlg::OnCommand(UINT id, UINT code) {
  const int folderRecord = RecordOf(id, &RecordIds::folder);
  if (code == EN_CHANGE && (id == ExeCtl::kName || folderRecord >= 0)) {
    if (!m_loading) {
      UpdateData(true);
      ApplyEnableRules();
    }
    return true;
  }
  // Stripping waits until the focus leaves: done on each change, it would remove the backslash
  // while the user is still typing the next folder's name.
  if (code == EN_KILLFOCUS && folderRecord >= 0) {
    if (m_loading) return true;
    // Leaving a folder field drops one trailing backslash from that record's folder.
    UpdateData(true);
    StripFolderField(*this, id, m_exe[static_cast<size_t>(folderRecord)].m_folder, m_loading);
    ApplyEnableRules();
    return true;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(id, code);
  if (RecordOf(id, &RecordIds::exportBox) >= 0) {
    UpdateData(true);
    ApplyEnableRules();
    return true;
  }
  if (const int r = RecordOf(id, &RecordIds::browse); r >= 0) {
    // Options such as full screen have no branch of their own here, so their ticks may not be in
    // m_exe yet; without this save, Load would put the old state back.
    UpdateData(true);
    CString chosen = m_exe[static_cast<size_t>(r)].m_folder;
    if (BrowseForFolder(GetSafeHwnd(), chosen)) {
      m_exe[static_cast<size_t>(r)].m_folder = chosen;
      Load();
    }
    return true;
  }
  if (const int r = RecordOf(id, &RecordIds::chooseIcon); r >= 0) {
    ChooseIcon(r);
    return true;
  }
  if (const int r = RecordOf(id, &RecordIds::defaultIcon); r >= 0) {
    SetIcon(r, CString());
    return true;
  }
  return CDialog::OnCommand(id, code);
}

void CExportExecutableDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Return presses OK even while its button is off; the rule holds all the same.
  if (!CanFinish()) {
    ApplyEnableRules();
    return;
  }
  // Needed here as well, since Return can end the dialog while the focus is still in a folder
  // field.
  StripTrailingBackslash(m_exe[0].m_folder);
  StripTrailingBackslash(m_exe[1].m_folder);
  if (CSynth* synth = m_module ? m_module->GetSynth() : nullptr) {
    CExeExportSettingsPair stored;
    stored.m_records = m_exe;
    synth->StoreExeExportSettings(m_module, stored);
  }
  CAppSettings::Instance().m_exeExport = m_exe;
  EndDialog(IDOK);
}
