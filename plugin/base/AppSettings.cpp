/*
 * Holds the user's preferences in one object and moves them to and from a registry key of the
 * current user. The constructor sets the export defaults and then calls Load, so the object is
 * usable even when nothing can be read. Load and Save run the same visitor templates, one with a
 * loader and one with a saver, so each value's name, type and place in the sequence is written
 * down once. The window placement and the export values go between the two visitor halves. The
 * maximum code size also has an atomic copy outside the object, which takes precedence once it is
 * set.
 */
#include "plugin/base/AppSettings.h"

#include <atomic>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/registry/RegistryKey.h"
#include "plugin/base/RegistryValueVisitors.h"

namespace {

// Set by the plug-in header reader; -1 until then.
std::atomic<int32_t> g_lastMaxCodeSize{-1};

const char kWindowPosition[] = "Window Position";


}  // namespace

// The last part of the path is the product name, so a program with another product name keeps its
// own separate settings.
CString GetRegistryKeyPath() { return "Software\\Ombrevik\\" + CString(GetProductName()); }

bool ReadWindowPlacement(WINDOWPLACEMENT& placement) {
  // Reading creates nothing: a missing key simply holds no placement.
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, GetRegistryKeyPath(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Reading into a local keeps the caller's placement untouched whenever the result is false.
  WINDOWPLACEMENT read{};
  // Goes in as the buffer's capacity and comes back as the stored length, which the check below
  // compares: a 40-byte value is refused where the structure has 44.
  uint32_t size = sizeof read;
  uint32_t type = 0;
  int32_t rc = RegQueryValueEx(key, kWindowPosition, nullptr, &type, reinterpret_cast<uint8_t*>(&read), &size);
  RegCloseKey(key);
  // A shorter value would leave fields unset: only a whole record counts.
  if (rc != ERROR_SUCCESS || size != sizeof read) return false;
  placement = read;
  return true;
}

bool WriteWindowPlacement(const WINDOWPLACEMENT& placement) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, GetRegistryKeyPath(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  // The structure is stored as raw bytes, so changing its size makes ReadWindowPlacement refuse
  // values that were saved earlier.
  int32_t rc = RegSetValueEx(key, kWindowPosition, 0, REG_BINARY, reinterpret_cast<const uint8_t*>(&placement),
                             sizeof placement);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

CAppSettings& CAppSettings::Instance() {
  // Built on the first call, while other threads arriving at that moment wait. Nothing reached
  // from the constructor, Load included, may call Instance(), because re-entering the
  // initialisation is undefined.
  static CAppSettings settings;
  return settings;
}

int32_t CAppSettings::GetLastMaxCodeSize() {
  // A negative value means unset. With -1 here and the field at its default, 500000 is copied into
  // the atomic and returned; a later change to the field is then no longer seen by this method.
  int32_t size = g_lastMaxCodeSize.load();
  if (size >= 0) return size;
  size = Instance().m_lastMaxCodeSize;
  g_lastMaxCodeSize.store(size);
  return size;
}

// Leaves m_lastMaxCodeSize alone, so Save does not store a size set here.
void CAppSettings::SetLastMaxCodeSize(int32_t size) { g_lastMaxCodeSize.store(size); }

CAppSettings::CAppSettings() {
  // Must come before Load, because it replaces whole export records and would wipe out loaded
  // values.
  SetExportDefaults(m_exeExport, m_vstExport, m_vst3Export);
  Load();
}

// Steps 1 to 11 of the stored sequence.
template <class Visitor>
void CAppSettings::VisitFirstSteps(Visitor& v) {
  // The strings are the names the values are stored under, so rewording one cuts it off from what
  // users have already saved.
  v.Flag("Show Statusbar", m_showStatusbar);
  v.Flag("Show Toolbox", m_showToolbox);
  v.Int("Toolbox Size", m_toolboxSize);
  v.Flag("Show Navigator", m_showNavigator);
  v.Int("Navigator Size", m_navigatorSize);
  v.Int("Sequencer Size", m_sequencerSize);
  v.Int("Startup Option", m_startupOption);
  v.Flag("Show Tag Bar", m_showTagBar);
  v.Float("Toolbox Scale", m_toolboxScale);
  v.Int("Trigger Limit", m_triggerLimit);
  v.Flag("Show Filter Pane", m_showFilterPane);
}

// Steps 54 to 100 (the export values, steps 12 to 53, come in between).
template <class Visitor>
void CAppSettings::VisitLastSteps(Visitor& v) {
  v.Flag("Right-click Out of Module", m_rightClickOutOfModule);
  v.Flag("Enable Auto Recovery", m_enableAutoRecovery);
  v.Int("Recovery Save Frequency", m_recoverySaveFrequency);
  v.Flag("Enable Auto Link", m_enableAutoLink);
  v.Flag("Auto Complete", m_autoComplete);
  v.Int("Complete Delay", m_completeDelay);
  v.Float("Default Zoom", m_defaultZoom);
  v.Int("Auto Link Proximity", m_autoLinkProximity);
  v.Int("Output Device", m_outputDevice);
  v.Float("Link Curvature", m_linkCurvature);
  v.Int("Navigator Updates", m_navigatorUpdates);
  v.Flag("Show Experimental Components", m_showExperimentalComponents);
  v.Flag("Show Measurements in Pixels", m_showMeasurementsInPixels);
  v.Int("Pgup Out of Module", m_pgupOutOfModule);
  // The field is a uint8_t and cannot bind to an int32_t reference, hence the separate visitor
  // method. The spelling of the name is part of the stored format.
  v.ByteInt("PC Kekbd MIDI Channel", m_pcKeyboardMidiChannel);
  v.Int("MRU List Size", m_mruListSize);
  v.Flag("Compile as you type", m_compileAsYouType);
  v.Flag("Animate modules", m_animateModules);
  v.Flag("Auto close properties", m_autoCloseProperties);
  v.Int("Module animation speed", m_moduleAnimationSpeed);
  v.Flag("Links on top", m_linksOnTop);
  v.Flag("File Compression", m_fileCompression);
  v.Int("Recovery Count", m_recoveryCount);
  v.Flag("Warn Overwrites", m_warnOverwrites);
  v.Flag("Display exact floats", m_displayExactFloats);
  v.Flag("Check for updates", m_checkForUpdates);
  v.Flag("Log actions for debugging", m_logActionsForDebugging);
  v.Int("Last update checked", m_lastUpdateChecked);
  v.Int("Last max code size", m_lastMaxCodeSize);
  v.Int("Recent Toolbox Items Size", m_recentToolboxItemsSize);
  v.Flag("Save Positions as Bytes for conversion to V1", m_savePositionsAsBytes);
  v.Text("Filter Types", m_filterTypes);
  v.Flag("ADV Ruby Interpreter On", m_rubyInterpreterOn);
  v.Flag("ADV Allow Start Audio", m_allowStartAudio);
  v.Flag("ADV Force On All Ruby Components", m_forceOnAllRubyComponents);
  v.Flag("ADV Force Off All Ruby Components", m_forceOffAllRubyComponents);
  v.Flag("Allow Save IO When Ruby Component Is Off", m_allowSaveIoWhenRubyOff);
  v.Float("Toolbox Scroll Braking", m_toolboxScrollBraking);
  v.Float("Toolbox Scroll Sensitivity", m_toolboxScrollSensitivity);
  v.Flag("Toolbox Dynamic Scrolling", m_toolboxDynamicScrolling);
  v.Flag("Toolbox Auto Cancel Filters", m_toolboxAutoCancelFilters);
  v.Int("Ruby timeout", m_rubyTimeout);
  v.Text("Brackenbox", m_brackenbox);
  v.Text("Last Schematic Folder", m_lastSchematicFolder);
  v.Text("Last Snippet Folder", m_lastSnippetFolder);
  v.Int("Hide DLL Warning", m_hideDllWarning);
  v.Flag("Exported VST3 last", m_exportedVst3Last);
}

void CAppSettings::Load() {
  if (IsExportedRunTime()) return;
  CRegistryKey key;
  key.SetRoot(HKEY_CURRENT_USER);
  // When the key cannot be opened, the members simply keep the values they had, which during
  // construction are the defaults.
  if (!key.Open(GetRegistryKeyPath(), false, false)) return;
  CRegistryLoader loader(key);
  VisitFirstSteps(loader);
  // On failure the placement stays as it was; a zeroed one has length 0, which Save takes as
  // nothing to write.
  m_windowPlacementFound = ReadWindowPlacement(m_windowPlacement);
  LoadExportSettings(key, m_exeExport, m_vstExport, m_vst3Export);
  // Needs the loaded 32-bit records: a plug-in name read into record 0 reaches record 1 only
  // through this call.
  CopySharedExportSettings(m_exeExport, m_vstExport, m_vst3Export);
  VisitLastSteps(loader);
}

void CAppSettings::Save() {
  if (IsExportedRunTime()) return;
  CRegistryKey key;
  key.SetRoot(HKEY_CURRENT_USER);
  if (!key.Open(GetRegistryKeyPath(), true, false)) return;
  CRegistrySaver saver(key);
  // A tag bar hidden only for now is stored as shown.
  bool showTagBar = m_showTagBar;
  // The saver visits the member itself, so the value to store has to be placed there for the
  // visit. With the bar off but only hidden for now, true is stored.
  m_showTagBar = showTagBar || m_tagBarHiddenForNow;
  VisitFirstSteps(saver);
  // Restored at once, because other code reads this field directly and saving must not change what
  // is shown.
  m_showTagBar = showTagBar;
  SaveExportSettings(key, m_exeExport, m_vstExport, m_vst3Export);
  // The length field marks a filled-in placement. Without one, the record already in the registry
  // is left as it is.
  if (m_windowPlacement.length == sizeof(WINDOWPLACEMENT)) WriteWindowPlacement(m_windowPlacement);
  VisitLastSteps(saver);
}
