#include "platform/ui/backends/X11Api.h"

namespace {

XlibApi g_xlib;
XextApi g_xext;

// Never destroyed: the UI thread may still be connecting while the process exits.
COnDemandLibrary& XlibLibrary() {
  XlibApi& t = g_xlib;
  static COnDemandLibrary& library = *new COnDemandLibrary("libX11.so.6", {TW_XLIB_CALLS(TW_LIBRARY_CALL)});
  return library;
}

COnDemandLibrary& XextLibrary() {
  XextApi& t = g_xext;
  static COnDemandLibrary& library = *new COnDemandLibrary("libXext.so.6", {TW_XEXT_CALLS(TW_LIBRARY_CALL)});
  return library;
}

}  // namespace

bool OpenXlibLibrary() { return XlibLibrary().Open(); }
bool OpenXextLibrary() { return XextLibrary().Open(); }

const XlibApi& Xlib() {
  OpenXlibLibrary();
  return g_xlib;
}

const XextApi& Xext() { return g_xext; }
