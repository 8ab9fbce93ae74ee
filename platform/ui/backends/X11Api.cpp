/*
 * Defines both on-demand tables; Xlib() wraps its table's accessor to open the library first.
 */
#include "platform/ui/backends/X11Api.h"

TW_ON_DEMAND_TABLE(XlibApi, TW_XLIB_CALLS, "libX11.so.6", OpenXlibLibrary, BoundXlib)
TW_ON_DEMAND_TABLE(XextApi, TW_XEXT_CALLS, "libXext.so.6", OpenXextLibrary, Xext)

const XlibApi& Xlib() {
  OpenXlibLibrary();
  return BoundXlib();
}
