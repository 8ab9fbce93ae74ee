#pragma once
// Checks of the optional library families that device and media components need. A check loads
// its family's libraries; when they do not load it answers false and, when asked to warn, shows the
// family's message box (with `once`, at most once per process and check). Each family's loader is
// set by the room that builds the family; a family without a loader is not built and fails.
#include "engine/core/ProtocolTypes.h"

// The family bits that components answer from GetRequiredDlls.
enum : DllFamily {
  kDllOpenCV = 1,
  kDllPhidgets = 2,
  kDllXInput = 4,
  kDllVlcVideo = 8,
  kDllLabJack = 16,
  kDllXimea = 32,
  kDllZigBee = 64,
  kDllOwl = 128,
  kDllFtdi = 256,
};

// The ten checks (the VLC audio check has no family bit).
enum class DllCheck : int {
  OpenCV, Phidgets, XInput, VlcVideo, VlcAudio, LabJack, Ximea, ZigBee, Owl, Ftdi, Count
};

// Loads a family's libraries (they stay loaded); true when all of them loaded.
using DllFamilyLoader = bool (*)();
// Sets the loader of a check and answers the previous one (null: the family is not built).
DllFamilyLoader SetDllFamilyLoader(DllCheck check, DllFamilyLoader loader);
// The string id of a check's message.
unsigned DllCheckMessageId(DllCheck check);
// Forgets which checks have warned (tests).
void ResetDllCheckWarnings();

bool RunDllCheck(DllCheck check, bool warn, bool once);
bool CheckOpenCVDlls(bool warn, bool once);
bool CheckPhidgetsDll(bool warn, bool once);
bool CheckXInputDll(bool warn, bool once);
bool CheckVlcDlls(bool warn, bool once);
bool CheckVlcAudioDlls(bool warn, bool once);
bool CheckLabJackDlls(bool warn, bool once);
bool CheckXimeaDll(bool warn, bool once);
bool CheckZigBeeDlls(bool warn, bool once);
bool CheckOwlDlls(bool warn, bool once);
bool CheckFtdiDll(bool warn, bool once);
