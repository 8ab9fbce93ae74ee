#pragma once
// The process-wide user preferences. Built with defaults on first use and filled from the
// registry key "Software\\Ombrevik\\Tarnwick" (HKEY_CURRENT_USER); Save writes them back. The
// exported run times (run modes 1 to 3) neither read nor write the registry. Members are plain
// public fields that readers use directly.
#include <cstdint>

#include "platform/mfc/CString.h"
#include "plugin/base/ExportSettings.h"
#include "plugin/base/WindowPlacement.h"

CString GetRegistryKeyPath();  // "Software\\Ombrevik\\Tarnwick"
// "Window Position" (44 bytes, REG_BINARY) under the settings key; writing creates the key.
bool ReadWindowPlacement(WINDOWPLACEMENT& placement);
bool WriteWindowPlacement(const WINDOWPLACEMENT& placement);

class CAppSettings {
 public:
  static CAppSettings& Instance();
  // Maximum code size in bytes: the value a plug-in header set, else "Last max code size" (kept
  // from then on).
  static int32_t GetLastMaxCodeSize();
  static void SetLastMaxCodeSize(int32_t size);

  void Load();
  void Save();

  CExeExportPair m_exeExport;
  CVstExportPair m_vstExport;
  CVst3ExportPair m_vst3Export;
  WINDOWPLACEMENT m_windowPlacement{};
  bool m_windowPlacementFound = false;

  int32_t m_recoveryCount = 0;
  bool m_showStatusbar = true;
  bool m_showToolbox = true;
  int32_t m_toolboxSize = 400;
  bool m_showNavigator = true;
  int32_t m_navigatorSize = 200;
  int32_t m_sequencerSize = 200;
  bool m_rightClickOutOfModule = false;
  bool m_enableAutoRecovery = false;
  int32_t m_recoverySaveFrequency = 30;
  bool m_enableAutoLink = true;
  bool m_autoComplete = true;
  int32_t m_completeDelay = 350;
  float m_defaultZoom = 8.0f;
  int32_t m_autoLinkProximity = 8;
  float m_linkCurvature = 0.5f;
  int32_t m_navigatorUpdates = 2;
  bool m_showExperimentalComponents = false;
  bool m_showMeasurementsInPixels = true;
  int32_t m_pgupOutOfModule = 0;
  int32_t m_startupOption = 0;
  int32_t m_mruListSize = 8;
  bool m_compileAsYouType = false;
  bool m_animateModules = true;
  int32_t m_moduleAnimationSpeed = 3;
  bool m_autoCloseProperties = true;
  bool m_linksOnTop = false;
  bool m_fileCompression = true;
  bool m_showTagBar = true;
  bool m_checkForUpdates = true;
  int32_t m_lastUpdateChecked = 0;
  bool m_logActionsForDebugging = false;
  int32_t m_lastMaxCodeSize = 500000;
  bool m_warnOverwrites = true;
  int32_t m_outputDevice = 0;
  uint8_t m_pcKeyboardMidiChannel = 1;
  bool m_displayExactFloats = false;
  int32_t m_triggerLimit = 1000;
  float m_toolboxScale = 4.75f;
  int32_t m_recentToolboxItemsSize = 20;
  bool m_savePositionsAsBytes = false;
  CString m_filterTypes = "1111111111111110100100100100100000";
  bool m_showFilterPane = true;
  bool m_rubyInterpreterOn = true;
  bool m_allowStartAudio = true;
  bool m_forceOnAllRubyComponents = false;
  bool m_forceOffAllRubyComponents = false;
  bool m_allowSaveIoWhenRubyOff = true;
  float m_toolboxScrollBraking = 0.7f;
  float m_toolboxScrollSensitivity = 1.0f;
  bool m_toolboxDynamicScrolling = true;
  bool m_toolboxAutoCancelFilters = false;
  bool m_tagBarHiddenForNow = false;       // not stored
  bool m_largeArrayWarningShown = false;  // not stored
  int32_t m_rubyTimeout = 8000;
  CString m_brackenbox;
  CString m_lastSchematicFolder;
  CString m_lastSnippetFolder;
  int32_t m_hideDllWarning = 0;
  bool m_exportedVst3Last = false;

  // Defaults, then Load. Instance() builds the process-wide one; tests may build their own.
  CAppSettings();

 private:
  template <class Visitor>
  void VisitFirstSteps(Visitor& v);
  template <class Visitor>
  void VisitLastSteps(Visitor& v);
};
