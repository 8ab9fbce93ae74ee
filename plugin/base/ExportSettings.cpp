/*
 * Supplies the default export choices, moves them between the records and the registry, and works
 * out the path of each exported file. One visitor template lists the stored values for both
 * directions, so loading and saving cannot drift apart in names or order. The 64-bit records are
 * complete only after three steps in this order: set the defaults, load, then copy the shared
 * values from the 32-bit records. The GetTargetPath methods share one helper and differ only in
 * the name field and the extension they pass.
 */
#include "plugin/base/ExportSettings.h"

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "plugin/base/Folders.h"
#include "plugin/base/RegistryValueVisitors.h"
#include "engine/support/TextHelpers.h"

namespace {

// These are the characters Windows refuses in file names. Both slashes are among them, so a name
// cannot add a folder level to the path.
const char kForbiddenNameChars[] = "\\/:*?\"<>|";
const char kDefaultVendorEmail[] = "vendor@example.com";
const char kDefaultVendorUrl[] = "https://www.example.com";

CString TargetPath(const CString& folder, const CString& name, const CString& suffix, const char* extension) {
  CString cleanName = name;
  RemoveChars(cleanName, kForbiddenNameChars);
  if (cleanName.IsEmpty()) cleanName = "noname";
  CString cleanSuffix = suffix;
  RemoveChars(cleanSuffix, kForbiddenNameChars);
  return JoinPath(folder, cleanName + cleanSuffix + extension);
}

// The export values in their stored order; "(64)" values belong to the 64-bit records, all others
// to the 32-bit ones.
template <class Visitor>
void VisitExportSettings(Visitor& v, CExeExportPair& exe, CVstExportPair& vst, CVst3ExportPair& vst3) {
  v.Flag("Export Exe", exe[0].m_export);
  v.Flag("Export Exe (64)", exe[1].m_export);
  v.Text("Exe Folder", exe[0].m_folder);
  v.Text("Exe Folder (64)", exe[1].m_folder);
  v.Text("Icon Path", exe[0].m_iconPath);
  v.Text("Icon Path (64)", exe[1].m_iconPath);
  v.Flag("Export VST", vst[0].m_export);
  v.Flag("Export VST (64)", vst[1].m_export);
  v.Text("Plugins Folder", vst[0].m_folder);
  v.Text("Plugins Folder (64)", vst[1].m_folder);
  v.Flag("Export VST3", vst3[0].m_export);
  v.Flag("Export VST3 (64)", vst3[1].m_export);
  v.Text("VST3 Plugins Folder", vst3[0].m_folder);
  v.Text("VST3 Plugins Folder (64)", vst3[1].m_folder);
  // From here on only the 32-bit records are visited, because these values are shared. A new
  // shared field needs one line here; a new field that differs by word size needs two lines, and
  // must also be kept by CopySharedExportSettings or the copy overwrites it.
  v.Text("Last Exe Name", exe[0].m_name);
  v.Flag("Launch Exe on Completion", exe[0].m_launchOnCompletion);
  v.Flag("Start exe full screen", exe[0].m_startFullScreen);
  v.Flag("Show MIDI and Audio devices menu", exe[0].m_showDevicesMenu);
  v.Flag("Show the right click menu", exe[0].m_showRightClickMenu);
  v.Flag("Start the default audio on launch", exe[0].m_startDefaultAudio);
  v.Flag("Allow ESC key to quit exported exe", exe[0].m_allowEscToQuit);
  v.Flag("Show Exe loading screen", exe[0].m_showLoadingScreen);
  v.Flag("Apply UPX Compression to Exes", exe[0].m_applyUpx);
  v.Flag("EXE Embed all Dlls", exe[0].m_embedAllDlls);
  v.Flag("EXE Create wavetable dat files", exe[0].m_createWaveTableFiles);
  v.Int("VST Export Type", vst[0].m_exportType);
  v.Text("Last Plugins ID", vst[0].m_pluginId);
  v.Text("Last Plugin Name", vst[0].m_pluginName);
  v.Text("Last Vendor Name", vst[0].m_vendorName);
  v.Int("Last Plugin Version", vst[0].m_pluginVersion);
  v.Flag("VST Embed all Dlls", vst[0].m_embedAllDlls);
  v.Flag("VST Create wavetable dat files", vst[0].m_createWaveTableFiles);
  v.Int("VST3 Export Type", vst3[0].m_exportType);
  v.Text("Last VST3 Plugin Name", vst3[0].m_pluginName);
  v.Text("Last VST3 Vendor Name", vst3[0].m_vendorName);
  v.Text("Last VST3 Email", vst3[0].m_vendorEmail);
  v.Text("Last VST3 URL", vst3[0].m_vendorUrl);
  v.Guid("Last VST3 GUID", vst3[0].m_classId);
  v.Int("Last VST3 Plugin Version", vst3[0].m_pluginVersion);
  v.Flag("VST3 Embed all Dlls", vst3[0].m_embedAllDlls);
  v.Flag("VST3 Host editor resizing", vst3[0].m_hostEditorResizing);
  v.Flag("VST3 Create wavetable dat files", vst3[0].m_createWaveTableFiles);
}

}  // namespace

CString CExeExportSettings::GetTargetPath(const CString& suffix) const {
  // Executables carry no extension on this system, so the file name is just the cleaned name and
  // suffix.
  return TargetPath(m_folder, m_name, suffix, "");
}

CString CVstExportSettings::GetTargetPath(const CString& suffix) const {
  return TargetPath(m_folder, m_pluginName, suffix, ".so");
}

CString CVst3ExportSettings::GetTargetPath(const CString& suffix) const {
  return TargetPath(m_folder, m_pluginName, suffix, ".vst3");
}

void SetExportDefaults(CExeExportPair& exe, CVstExportPair& vst, CVst3ExportPair& vst3) {
  const CString product = GetProductName();
  const bool exportedRunTime = IsExportedRunTime();
  // An exported run time does not look up the documents folder. Its executable folder stays empty,
  // and so does the target path built from it.
  const CString documents = exportedRunTime ? CString() : GetDocumentsFolder();
  const CString home = GetHomeFolder();
  for (int i = 0; i < 2; ++i) {
    CExeExportSettings& e = exe[i];
    // Starting from a fresh record clears the fields not named below, such as m_startFullScreen,
    // so the function also works as a reset on pairs already in use.
    e = CExeExportSettings();
    e.m_name = product + " Application";
    e.m_iconPath = GetIconFilePath();
    e.m_folder = documents;
    e.m_export = i == 0;
    e.m_launchOnCompletion = true;
    e.m_startDefaultAudio = true;
    e.m_allowEscToQuit = true;
    e.m_showLoadingScreen = true;
    e.m_applyUpx = true;
    e.m_createWaveTableFiles = true;

    CVstExportSettings& v = vst[i];
    v = CVstExportSettings();
    // Both plug-in forms get the same default name; folder and extension keep the files apart, as
    // in "Tarnwick VST.so" and "Tarnwick VST.vst3".
    v.m_pluginName = product + " VST";
    v.m_vendorName = product;
    // On Linux, hosts look for a user's plug-ins in .vst and, for VST 3, in .vst3 under the home
    // folder.
    v.m_folder = JoinPath(home, ".vst");
    v.m_pluginVersion = 1;
    // This system writes 64-bit plug-ins only: that record starts ticked.
    v.m_export = i == 1;
    v.m_createWaveTableFiles = true;

    CVst3ExportSettings& v3 = vst3[i];
    v3 = CVst3ExportSettings();
    v3.m_pluginName = product + " VST";
    v3.m_vendorName = product;
    v3.m_vendorEmail = kDefaultVendorEmail;
    v3.m_vendorUrl = kDefaultVendorUrl;
    v3.m_folder = JoinPath(home, ".vst3");
    v3.m_pluginVersion = 1;
    v3.m_export = i == 1;
    v3.m_createWaveTableFiles = true;
  }
}

// The shared fields of the 64-bit records are not touched here and stay out of step until
// CopySharedExportSettings has run.
void LoadExportSettings(CRegistryKey& key, CExeExportPair& exe, CVstExportPair& vst, CVst3ExportPair& vst3) {
  CRegistryLoader loader(key);
  VisitExportSettings(loader, exe, vst, vst3);
}

void SaveExportSettings(CRegistryKey& key, const CExeExportPair& exe, const CVstExportPair& vst,
                        const CVst3ExportPair& vst3) {
  // The visitor takes its fields by non-const reference because it also serves loading. Saving
  // from copies lets this function keep its const parameters without a cast.
  CExeExportPair exeCopy = exe;
  CVstExportPair vstCopy = vst;
  CVst3ExportPair vst3Copy = vst3;
  CRegistrySaver saver(key);
  VisitExportSettings(saver, exeCopy, vstCopy, vst3Copy);
}

// Each 64-bit record is rebuilt from the 32-bit one, with its own few fields put back. If record 0
// has name "Synth" and folder "/a", and record 1 has "Old" and "/b", record 1 ends with "Synth"
// and "/b". A field added later is therefore shared unless it is put back here too. Running this
// twice changes nothing further.
void CopySharedExportSettings(CExeExportPair& exe, CVstExportPair& vst, CVst3ExportPair& vst3) {
  // A 64-bit record keeps only its export flag and folder (and the executable its icon path).
  CExeExportSettings e = exe[0];
  e.m_export = exe[1].m_export;
  e.m_folder = exe[1].m_folder;
  e.m_iconPath = exe[1].m_iconPath;
  exe[1] = e;

  CVstExportSettings v = vst[0];
  v.m_export = vst[1].m_export;
  v.m_folder = vst[1].m_folder;
  vst[1] = v;

  CVst3ExportSettings v3 = vst3[0];
  v3.m_export = vst3[1].m_export;
  v3.m_folder = vst3[1].m_folder;
  vst3[1] = v3;
}
