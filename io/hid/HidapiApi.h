#pragma once
// hidapi (hidraw back end), the HID devices' library: opened the first time a component asks (see
// platform/base/OnDemandLibrary.h), through this table of the functions the room calls. Call
// OpenHidapiLibrary where a component starts its work; Hidapi() is the bound table, used only after
// that answered true.
#include <hidapi/hidapi.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_HIDAPI_CALLS(X) \
  X(hid_close) \
  X(hid_enumerate) \
  X(hid_free_enumeration) \
  X(hid_init) \
  X(hid_open_path) \
  X(hid_read_timeout) \
  X(hid_write)

struct HidapiApi {
  TW_HIDAPI_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenHidapiLibrary();
// The bound table.
const HidapiApi& Hidapi();
