#pragma once
// libftdi1, the DMX512 interface's library: opened the first time a component asks (see
// platform/base/OnDemandLibrary.h), through this table of the functions the room calls. Call
// OpenFtdiLibrary where a component starts its work; Ftdi() is the bound table, used only after
// that answered true.
#include <ftdi.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_FTDI_CALLS(X) \
  X(ftdi_free) \
  X(ftdi_list_free) \
  X(ftdi_new) \
  X(ftdi_set_line_property2) \
  X(ftdi_set_baudrate) \
  X(ftdi_setflowctrl) \
  X(ftdi_setrts) \
  X(ftdi_tcioflush) \
  X(ftdi_usb_close) \
  X(ftdi_usb_find_all) \
  X(ftdi_usb_open_dev) \
  X(ftdi_usb_reset) \
  X(ftdi_write_data)

struct FtdiApi {
  TW_FTDI_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenFtdiLibrary();
// The bound table.
const FtdiApi& Ftdi();
