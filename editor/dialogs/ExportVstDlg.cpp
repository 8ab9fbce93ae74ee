/*
 * Lets the user edit the VST 2 and VST 3 export records of a module, each format as a 32-bit and a
 * 64-bit record, on two tab pages. The constructor fills the records, and the pages edit them
 * directly in the owning CExportVst, so they keep no copies. The page base class handles the
 * commands both pages share and reaches controls and records through Id, Folder, Exported and
 * Name. A page's finish button ends in CExportVst::Finish, which stores both formats before it
 * closes the dialog, because the export reads the application settings afterwards.
 */
#include "editor/dialogs/ExportVstDlg.h"

#include <cstdio>

#include "editor/dialogs/ExportDialogRules.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/InstMHelp.h"
#include "engine/synth/Synth.h"
#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/controls/DialogControls.h"
#include "platform/ui/controls/EditControl.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/ModuleExportRecords.h"
#include "values/system/InstVstPluginInfo.h"

namespace {

constexpr int kPluginInfoType = 607;
constexpr int kVst3SubCategories = 26;
// An index into the sub-category list, so it has to stay below kVst3SubCategories.
constexpr int kInstrumentSubCategory = 19;

// A version shown with "%d" and read by its leading digits.
void DdxVersion(CDataExchange* dx, UINT id, int32_t& value) {
  dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = ReadVersionText(dx->m_pDlgWnd->GetDlgItemText(id));
  } else {
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    dx->m_pDlgWnd->SetDlgItemText(id, CString(text));
  }
}

// Shows a class ID as text and parses the text back when the dialog is read.
void DdxClassId(CDataExchange* dx, UINT id, GUID& value) {
  dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = ReadClassIdText(dx->m_pDlgWnd->GetDlgItemText(id));
  else
    dx->m_pDlgWnd->SetDlgItemText(id, ClassIdText(value));
}

}  // namespace

// --- Pages: shared rules ------------------------------------------------------------------------

void CExportVstTabBase::Load() {
  // Setting a control's text can raise EN_CHANGE, and OnCommand would then read the whole page
  // back while later controls still hold old values. The flag blocks that until each control has
  // been filled.
  m_loading = true;
  UpdateData(false);
  m_loading = false;
  ApplyEnableRules();
}

// A folder field and its browse button follow their own record's export box, while the finish
// button depends on both records and the shared name. It works from the members, so callers read
// the controls first.
void CExportVstTabBase::ApplyEnableRules() {
  if (!GetSafeHwnd()) return;
  for (int r = 0; r < 2; ++r) {
    EnableDlgItem(Id(r == 0 ? kFolder32 : kFolder64), Exported(r));
    EnableDlgItem(Id(r == 0 ? kBrowse32 : kBrowse64), Exported(r));
  }
  EnableDlgItem(Id(kFinish), CanFinishExport(Exported(0), Folder(0), Exported(1), Folder(1), Name()));
}

bool CExportVstTabBase::OnCommand(UINT id, UINT code) {
  const bool folder = id == Id(kFolder32) || id == Id(kFolder64);
  if (code == EN_CHANGE && (id == Id(kName) || folder)) {
    // Changes caused by Load are swallowed here; only the user's typing is read back.
    if (!m_loading) {
      UpdateData(true);
      ApplyEnableRules();
    }
    return true;
  }
  if (code == EN_KILLFOCUS && folder) {
    if (m_loading) return true;
    // Leaving a folder field drops one trailing backslash from that record's folder.
    UpdateData(true);
    StripFolderField(*this, id, Folder(id == Id(kFolder32) ? 0 : 1), m_loading);
    ApplyEnableRules();
    return true;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(id, code);
  if (id == Id(kExport32) || id == Id(kExport64)) {
    UpdateData(true);
    ApplyEnableRules();
    return true;
  }
  if (id == Id(kBrowse32) || id == Id(kBrowse64)) {
    // Load below rewrites the whole page from the members, so edits still sitting in the controls
    // must be saved first.
    UpdateData(true);
    CString& f = Folder(id == Id(kBrowse32) ? 0 : 1);
    // The folder dialog works on a copy, so cancelling it leaves the record's folder as it was.
    CString chosen = f;
    if (BrowseForFolder(GetSafeHwnd(), chosen)) {
      f = chosen;
      Load();
    }
    return true;
  }
  if (id == Id(kFinish)) {
    UpdateData(true);
    // The folders are trimmed here as well, so the stored paths don't depend on a folder field
    // having lost the focus first.
    StripTrailingBackslash(Folder(0));
    StripTrailingBackslash(Folder(1));
    m_owner.Finish(Kind());
    return true;
  }
  return CDialog::OnCommand(id, code);
}

// --- VST 2 page ---------------------------------------------------------------------------------

UINT CExportVst2Tab::Id(int which) const {
  // The order must match the base class's index constants, since the index is used without a range
  // check. The last entry, this page's export button, is what the base calls kFinish.
  static const UINT ids[] = {Vst2Ctl::kExport32, Vst2Ctl::kExport64, Vst2Ctl::kName,    Vst2Ctl::kFolder32,
                             Vst2Ctl::kFolder64, Vst2Ctl::kBrowse32, Vst2Ctl::kBrowse64, Vst2Ctl::kExport};
  return ids[which];
}
CString& CExportVst2Tab::Folder(int record) { return m_owner.m_vst[static_cast<size_t>(record)].m_folder; }
bool CExportVst2Tab::Exported(int record) const { return m_owner.m_vst[static_cast<size_t>(record)].m_export; }
// The name is shared by both word sizes, and record 0 is the one the controls edit.
const CString& CExportVst2Tab::Name() const { return m_owner.m_vst[0].m_pluginName; }

bool CExportVst2Tab::OnInitDialog() {
  Window* combo = GetDlgItem(Vst2Ctl::kType);
  // The item order is the stored value: m_exportType 0 is "Fx" and 1 is "Instrument", as the
  // constructor also assumes.
  for (const char* item : {"Fx", "Instrument"}) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // An ID is made only when there is none, so a stored one survives reopening the dialog. Both
  // word sizes get the same ID, and this has to happen before Load shows it.
  if (m_owner.m_vst[0].m_pluginId.IsEmpty()) {
    m_owner.m_vst[0].m_pluginId = GenerateRandomPluginId(PluginIdSeedNow());
    m_owner.m_vst[1].m_pluginId = m_owner.m_vst[0].m_pluginId;
  }
  Load();
  return false;
}

// Only the export box and the folder exist per word size. The other controls edit record 0, and
// after a read CopySharedToSecond brings record 1 into line.
void CExportVst2Tab::DoDataExchange(CDataExchange* dx) {
  CVstExportPair& v = m_owner.m_vst;
  DDX_Check(dx, Vst2Ctl::kExport32, v[0].m_export);
  DDX_Check(dx, Vst2Ctl::kExport64, v[1].m_export);
  DDX_Text(dx, Vst2Ctl::kName, v[0].m_pluginName);
  DDX_CBIndex(dx, Vst2Ctl::kType, v[0].m_exportType);
  DDX_Text(dx, Vst2Ctl::kVendor, v[0].m_vendorName);
  DdxVersion(dx, Vst2Ctl::kVersion, v[0].m_pluginVersion);
  DDX_Text(dx, Vst2Ctl::kFolder32, v[0].m_folder);
  DDX_Text(dx, Vst2Ctl::kFolder64, v[1].m_folder);
  DDX_Text(dx, Vst2Ctl::kPluginId, v[0].m_pluginId);
  DDX_Check(dx, Vst2Ctl::kWaveTables, v[0].m_createWaveTableFiles);
  DDX_Check(dx, Vst2Ctl::kEmbedDlls, v[0].m_embedAllDlls);
  if (dx->m_bSaveAndValidate) {
    // A combo box without a selection gives -1, which becomes the first entry.
    if (v[0].m_exportType < 0) v[0].m_exportType = 0;
    CopySharedToSecond(v);
  }
}

bool CExportVst2Tab::OnCommand(UINT id, UINT code) {
  if (id == Vst2Ctl::kNewId && code == BN_CLICKED) {
    // The other fields are saved first, because Load would otherwise put their old values back
    // over the user's edits.
    UpdateData(true);
    m_owner.m_vst[0].m_pluginId = GenerateRandomPluginId(PluginIdSeedNow());
    m_owner.m_vst[1].m_pluginId = m_owner.m_vst[0].m_pluginId;
    Load();
    return true;
  }
  return CExportVstTabBase::OnCommand(id, code);
}

// --- VST 3 page ---------------------------------------------------------------------------------

UINT CExportVst3Tab::Id(int which) const {
  // The same index order as on the VST 2 page, with this page's own control IDs.
  static const UINT ids[] = {Vst3Ctl::kExport32, Vst3Ctl::kExport64, Vst3Ctl::kName,    Vst3Ctl::kFolder32,
                             Vst3Ctl::kFolder64, Vst3Ctl::kBrowse32, Vst3Ctl::kBrowse64, Vst3Ctl::kExport};
  return ids[which];
}
CString& CExportVst3Tab::Folder(int record) { return m_owner.m_vst3[static_cast<size_t>(record)].m_folder; }
bool CExportVst3Tab::Exported(int record) const { return m_owner.m_vst3[static_cast<size_t>(record)].m_export; }
const CString& CExportVst3Tab::Name() const { return m_owner.m_vst3[0].m_pluginName; }

bool CExportVst3Tab::OnInitDialog() {
  Window* combo = GetDlgItem(Vst3Ctl::kSubCategory);
  // The texts are added in index order, so the combo position equals the sub-category number kept
  // in m_exportType, 0 to 25.
  for (int i = 0; i < kVst3SubCategories; ++i) {
    const CString text = GetVst3SubCategoryText(i);
    combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
  // An all-zero class ID means none has been set; a new one is made once and shared by both
  // records.
  if (IsZeroGuid(m_owner.m_vst3[0].m_classId)) {
    m_owner.m_vst3[0].m_classId = NewClassId();
    m_owner.m_vst3[1].m_classId = m_owner.m_vst3[0].m_classId;
  }
  Load();
  return false;
}

// Works like the VST 2 exchange: record 1 has only its own export box and folder, and takes the
// shared values from record 0 after a read.
void CExportVst3Tab::DoDataExchange(CDataExchange* dx) {
  CVst3ExportPair& v = m_owner.m_vst3;
  DDX_Check(dx, Vst3Ctl::kExport32, v[0].m_export);
  DDX_Check(dx, Vst3Ctl::kExport64, v[1].m_export);
  DDX_Text(dx, Vst3Ctl::kName, v[0].m_pluginName);
  DDX_CBIndex(dx, Vst3Ctl::kSubCategory, v[0].m_exportType);
  DDX_Text(dx, Vst3Ctl::kVendor, v[0].m_vendorName);
  DdxVersion(dx, Vst3Ctl::kVersion, v[0].m_pluginVersion);
  DDX_Text(dx, Vst3Ctl::kFolder32, v[0].m_folder);
  DDX_Text(dx, Vst3Ctl::kFolder64, v[1].m_folder);
  DDX_Text(dx, Vst3Ctl::kEmail, v[0].m_vendorEmail);
  DDX_Text(dx, Vst3Ctl::kUrl, v[0].m_vendorUrl);
  DdxClassId(dx, Vst3Ctl::kClassId, v[0].m_classId);
  DDX_Check(dx, Vst3Ctl::kWaveTables, v[0].m_createWaveTableFiles);
  DDX_Check(dx, Vst3Ctl::kEmbedDlls, v[0].m_embedAllDlls);
  DDX_Check(dx, Vst3Ctl::kHostResizing, v[0].m_hostEditorResizing);
  if (dx->m_bSaveAndValidate) {
    if (v[0].m_exportType < 0) v[0].m_exportType = 0;
    CopySharedToSecond(v);
  }
}

bool CExportVst3Tab::OnCommand(UINT id, UINT code) {
  if (id == Vst3Ctl::kNewClassId && code == BN_CLICKED) {
    // Saves pending edits before Load redraws the page with the new class ID.
    UpdateData(true);
    m_owner.m_vst3[0].m_classId = NewClassId();
    m_owner.m_vst3[1].m_classId = m_owner.m_vst3[0].m_classId;
    Load();
    return true;
  }
  return CExportVstTabBase::OnCommand(id, code);
}

// --- The dialog ---------------------------------------------------------------------------------

CExportVst::CExportVst(CInstCustom* module, Window* parent)
    : CDialog(IDD_EXPORT_VST, parent), m_module(module), m_vst2Tab(*this), m_vst3Tab(*this) {
  RegisterExportDialogTemplates();
  const CAppSettings& app = CAppSettings::Instance();
  // The application settings are the starting values and stay wherever nothing below replaces
  // them.
  m_vst = app.m_vstExport;
  m_vst3 = app.m_vst3Export;
  CSynth* synth = module ? module->GetSynth() : nullptr;
  if (synth) {
    // Records stored for this module replace both formats completely, and the early return keeps
    // its label and information component from overriding them.
    if (const CPluginExportSettings* stored = FindPluginExportSettings(*synth, module)) {
      m_vst = stored->m_vst;
      m_vst3 = stored->m_vst3;
      return;
    }
  }
  if (!module) return;
  const CString& label = module->GetLabel();
  const bool instrument = module->HasInstrumentConnectors();
  // The cast gives null both when no such child exists and when it is of another class, so one
  // test of info covers both cases.
  auto* info = dynamic_cast<CInstVstPluginInfo*>(module->FindChildByTypeRecursive(kPluginInfoType));
  for (CVstExportSettings& v : m_vst) {
    // Later sources win: the label replaces the name from the settings, and a name in the
    // information component replaces the label.
    if (!label.IsEmpty()) v.m_pluginName = label;
    // This only ever raises the type to instrument; a module without instrument connectors keeps
    // the type from the settings.
    if (instrument) v.m_exportType = 1;
    if (!info) continue;
    // The component decides the type outright. A module with instrument connectors whose component
    // says effect goes to 1 above and back to 0 here.
    v.m_exportType = info->IsEffect() ? 0 : 1;
    if (!info->GetPluginName().IsEmpty()) v.m_pluginName = info->GetPluginName();
    if (!info->GetVendor().IsEmpty()) v.m_vendorName = info->GetVendor();
    if (!info->GetVersionText().IsEmpty()) v.m_pluginVersion = ReadVersionText(info->GetVersionText());
    if (!info->GetOutputFolder().IsEmpty()) v.m_folder = info->GetOutputFolder();
    if (!info->GetVst2Id().IsEmpty()) v.m_pluginId = info->GetVst2Id();
    // Empty texts leave the earlier value alone, but a flag has no empty state, so the component's
    // flags are taken as they are.
    v.m_embedAllDlls = info->GetEmbedDlls();
    v.m_createWaveTableFiles = info->GetCreateWavetableFiles();
  }
  for (CVst3ExportSettings& v : m_vst3) {
    if (!label.IsEmpty()) v.m_pluginName = label;
    // Stands only when there is no information component; otherwise its category index replaces
    // it.
    if (instrument) v.m_exportType = kInstrumentSubCategory;
    if (!info) continue;
    v.m_exportType = info->GetVst3CategoryIndex();
    if (!info->GetPluginName().IsEmpty()) v.m_pluginName = info->GetPluginName();
    if (!info->GetVendor().IsEmpty()) v.m_vendorName = info->GetVendor();
    if (!info->GetVersionText().IsEmpty()) v.m_pluginVersion = ReadVersionText(info->GetVersionText());
    if (!info->GetEmail().IsEmpty()) v.m_vendorEmail = info->GetEmail();
    if (!info->GetUrl().IsEmpty()) v.m_vendorUrl = info->GetUrl();
    if (!info->GetOutputFolder().IsEmpty()) v.m_folder = info->GetOutputFolder();
    // A zero class ID counts as not given, so the earlier one stays, and if that is zero too the
    // page makes a new one when it opens.
    if (!IsZeroGuid(info->GetVst3Guid())) v.m_classId = info->GetVst3Guid();
    v.m_embedAllDlls = info->GetEmbedDlls();
    v.m_hostEditorResizing = info->GetHostEditorResizing();
    v.m_createWaveTableFiles = info->GetCreateWavetableFiles();
  }
}

bool CExportVst::OnInitDialog() {
  Window* tabs = GetDlgItem(IDC_EXPORT_TABS);
  for (const char* text : {"VST2", "VST3"}) tabs->SendMessage(TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(text));
  // Both pages fill the same area inside the tab control, so SelectPage must keep just one of them
  // visible.
  const CRect area = GetControl(IDC_EXPORT_TABS)->DisplayRect();
  m_vst2Tab.CreateChild(*this, area);
  m_vst3Tab.CreateChild(*this, area);
  // Opens on the format that was shown when the dialog last finished.
  const int page = CAppSettings::Instance().m_exportedVst3Last ? 1 : 0;
  tabs->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(page));
  // Selecting a tab by message sends no TCN_SELCHANGE, so the matching page has to be shown
  // explicitly.
  SelectPage(page);
  return CDialog::OnInitDialog();
}

void CExportVst::SelectPage(int index) {
  // Finish saves this index as the page to open next time.
  m_shownPage = index;
  m_vst2Tab.ShowPage(index == 0);
  m_vst3Tab.ShowPage(index == 1);
}

bool CExportVst::OnNotify(UINT id, UINT code) {
  if (id != IDC_EXPORT_TABS || code != TCN_SELCHANGE) return CDialog::OnNotify(id, code);
  SelectPage(static_cast<int>(GetDlgItem(IDC_EXPORT_TABS)->SendMessage(TCM_GETCURSEL)));
  return true;
}

// Both formats are stored whichever page finished, for the module in the engine and as starting
// values in the application settings. This happens before the kind is tested, so a kind of 0 also
// stores them, although the dialog then ends as cancelled.
void CExportVst::Finish(int kind) {
  // The caller reads the kind after the dialog closes to choose the format; 3 selects the VST 3
  // records.
  m_exportKind = kind;
  CSynth* synth = m_module ? m_module->GetSynth() : nullptr;
  if (synth) {
    CPluginExportSettings stored;
    stored.m_vst = m_vst;
    stored.m_vst3 = m_vst3;
    synth->StorePluginExportSettings(m_module, stored);
  }
  CAppSettings& app = CAppSettings::Instance();
  app.m_vstExport = m_vst;
  app.m_vst3Export = m_vst3;
  app.m_exportedVst3Last = m_shownPage == 1;
  EndDialog(kind != 0 ? IDOK : IDCANCEL);
}
