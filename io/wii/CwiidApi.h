#pragma once
// cwiid, the Wii remotes' library: opened the first time a component asks (see
// platform/base/OnDemandLibrary.h), through this table of the functions the room calls. Call
// OpenCwiidLibrary where a component starts its work; Cwiid() is the bound table, used only after
// that answered true.
#include <cwiid.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_CWIID_CALLS(X) \
  X(cwiid_close) \
  X(cwiid_get_acc_cal) \
  X(cwiid_get_data) \
  X(cwiid_get_state) \
  X(cwiid_open_timeout) \
  X(cwiid_set_data) \
  X(cwiid_set_led) \
  X(cwiid_set_mesg_callback) \
  X(cwiid_set_rpt_mode) \
  X(cwiid_set_rumble)

struct CwiidApi {
  TW_CWIID_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenCwiidLibrary();
// The bound table.
const CwiidApi& Cwiid();
