#pragma once
// The templates of the export dialogs and their pages, the overwrite question and the progress
// window, and the control ids they share with the code that runs them.
#include "platform/ui/controls/DialogTemplate.h"

enum : UINT {
  IDD_OVERWRITE_FILE = 7200, IDC_OVERWRITE_PATH = 7201, IDC_OVERWRITE_DONT_ASK = 7202,
  IDD_EXPORT_PROGRESS = 7400, IDC_PROGRESS_STATUS = 7401, IDC_PROGRESS_BAR = 7402,
  IDD_EXPORT_EXE = 8700,
  IDD_EXPORT_VST = 8800, IDC_EXPORT_TABS = 8801,
  IDD_EXPORT_VST2 = 8900, IDD_EXPORT_VST3 = 9000,
};

// Controls of the program page (8700), the VST 2 page (8900) and the VST 3 page (9000).
namespace ExeCtl {
enum : UINT {
  kExport32 = 8707, kExport64 = 8708, kIcon32 = 8709, kIcon64 = 8710, kChooseIcon32 = 8711, kChooseIcon64 = 8712,
  kDefaultIcon32 = 8713, kDefaultIcon64 = 8714, kFolder32 = 8715, kFolder64 = 8716, kBrowse32 = 8717, kBrowse64 = 8718,
  kName = 8719, kFullScreen = 8720, kEscapeQuits = 8721, kRightClickMenu = 8722, kLaunch = 8723, kUpx = 8724,
  kEmbedDlls = 8725, kDevicesMenu = 8726, kWaveTables = 8727, kDefaultAudio = 8728, kLoadingScreen = 8729,
};
}
namespace Vst2Ctl {
enum : UINT {
  kExport32 = 8907, kExport64 = 8908, kName = 8909, kType = 8910, kVendor = 8912, kVersion = 8913, kFolder32 = 8914,
  kFolder64 = 8915, kBrowse32 = 8916, kBrowse64 = 8917, kPluginId = 8918, kNewId = 8919, kWaveTables = 8920,
  kEmbedDlls = 8921, kExport = 8922,
};
}
namespace Vst3Ctl {
enum : UINT {
  kExport32 = 9007, kExport64 = 9008, kName = 9009, kSubCategory = 9010, kVendor = 9012, kVersion = 9013,
  kFolder32 = 9014, kFolder64 = 9015, kBrowse32 = 9016, kBrowse64 = 9017, kEmail = 9018, kUrl = 9019,
  kClassId = 9020, kNewClassId = 8921, kWaveTables = 9022, kEmbedDlls = 9023, kHostResizing = 9024, kExport = 9025,
};
}

// Registers every template of this family once (later calls do nothing).
void RegisterExportDialogTemplates();
