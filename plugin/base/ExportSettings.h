#pragma once
// The user's choices for the three export forms (stand-alone program, VST 2 and VST 3 plug-in),
// one record per word size, and the path of the file each record exports to.
#include <array>
#include <cstdint>

#include "platform/base/Guid.h"
#include "platform/mfc/CString.h"

class CRegistryKey;

class CExeExportSettings {
 public:
  // folder/name+suffix (characters a file name cannot hold removed; "noname" when nothing is
  // left); empty when the folder is empty.
  CString GetTargetPath(const CString& suffix) const;

  CString m_name;
  CString m_iconPath;
  CString m_folder;
  bool m_export = false;
  bool m_launchOnCompletion = false;
  bool m_startFullScreen = false;
  bool m_showDevicesMenu = false;
  bool m_showRightClickMenu = false;
  bool m_startDefaultAudio = false;
  bool m_allowEscToQuit = false;
  bool m_showLoadingScreen = false;
  bool m_applyUpx = false;
  bool m_embedAllDlls = false;
  bool m_createWaveTableFiles = false;
};

class CVstExportSettings {
 public:
  CString GetTargetPath(const CString& suffix) const;

  int32_t m_exportType = 0;
  CString m_pluginName;
  CString m_vendorName;
  CString m_folder;
  CString m_pluginId;
  int32_t m_pluginVersion = 0;
  bool m_export = false;
  bool m_embedAllDlls = false;
  bool m_createWaveTableFiles = false;
};

class CVst3ExportSettings {
 public:
  CString GetTargetPath(const CString& suffix) const;

  int32_t m_exportType = 0;
  CString m_pluginName;
  CString m_vendorName;
  CString m_vendorEmail;
  CString m_vendorUrl;
  CString m_folder;
  GUID m_classId;
  int32_t m_pluginVersion = 0;
  bool m_export = false;
  bool m_embedAllDlls = false;
  bool m_hostEditorResizing = false;
  bool m_createWaveTableFiles = false;
};

// A pair of records: [0] for 32 bit, [1] for 64 bit.
using CExeExportPair = std::array<CExeExportSettings, 2>;
using CVstExportPair = std::array<CVstExportSettings, 2>;
using CVst3ExportPair = std::array<CVst3ExportSettings, 2>;

// Fills the three pairs with the user's defaults.
void SetExportDefaults(CExeExportPair& exe, CVstExportPair& vst, CVst3ExportPair& vst3);
// Reads (or writes) the export values in their fixed order. Values shared by both word sizes are
// stored once, with the 32-bit record; CopySharedExportSettings hands them to the 64-bit records.
void LoadExportSettings(CRegistryKey& key, CExeExportPair& exe, CVstExportPair& vst, CVst3ExportPair& vst3);
void SaveExportSettings(CRegistryKey& key, const CExeExportPair& exe, const CVstExportPair& vst,
                        const CVst3ExportPair& vst3);
void CopySharedExportSettings(CExeExportPair& exe, CVstExportPair& vst, CVst3ExportPair& vst3);
