#pragma once
// Xlib and its shape extension, opened the first time a window back end connects to a display
// (see platform/base/OnDemandLibrary.h), through tables of the functions the back ends call, so
// that a plug-in that never shows a window maps neither. Xlib() binds its table on first use and
// is called only where a display is open (so the library is); Xext() only after OpenXextLibrary
// answered true.
#define Window XWindow
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/shape.h>
#undef Window
#undef Status

#include "platform/base/OnDemandLibrary.h"

#define TW_XLIB_CALLS(X)         \
  X(XChangeProperty)             \
  X(XCheckTypedWindowEvent)      \
  X(XCloseDisplay)               \
  X(XConvertSelection)           \
  X(XCreateBitmapFromData)       \
  X(XCreateFontCursor)           \
  X(XCreateImage)                \
  X(XCreatePixmapCursor)         \
  X(XCreateWindow)               \
  X(XDefineCursor)               \
  X(XDeleteProperty)             \
  X(XDestroyWindow)              \
  X(XEventsQueued)               \
  X(XExtendedMaxRequestSize)     \
  X(XFlush)                      \
  X(XFree)                       \
  X(XFreeCursor)                 \
  X(XFreePixmap)                 \
  X(XGetImage)                   \
  X(XGetInputFocus)              \
  X(XGetSelectionOwner)          \
  X(XGetWindowAttributes)        \
  X(XGetWindowProperty)          \
  X(XGrabKeyboard)               \
  X(XGrabPointer)                \
  X(XInternAtom)                 \
  X(XLookupKeysym)               \
  X(XLookupString)               \
  X(XMapRaised)                  \
  X(XMapWindow)                  \
  X(XMaxRequestSize)             \
  X(XMoveResizeWindow)           \
  X(XNextEvent)                  \
  X(XOpenDisplay)                \
  X(XPending)                    \
  X(XPutImage)                   \
  X(XQueryPointer)               \
  X(XQueryTree)                  \
  X(XReparentWindow)             \
  X(XSelectInput)                \
  X(XSendEvent)                  \
  X(XSetErrorHandler)            \
  X(XSetInputFocus)              \
  X(XSetSelectionOwner)          \
  X(XSetTransientForHint)        \
  X(XSetWMNormalHints)           \
  X(XSetWMProtocols)             \
  X(XStoreName)                  \
  X(XSync)                       \
  X(XTranslateCoordinates)       \
  X(XUngrabKeyboard)             \
  X(XUngrabPointer)              \
  X(XUnmapWindow)                \
  X(XWarpPointer)                \
  X(XkbSetDetectableAutoRepeat)

#define TW_XEXT_CALLS(X)      \
  X(XShapeCombineMask)        \
  X(XShapeCombineRectangles)  \
  X(XShapeQueryExtension)

struct XlibApi {
  TW_XLIB_CALLS(TW_LIBRARY_MEMBER)
};

struct XextApi {
  TW_XEXT_CALLS(TW_LIBRARY_MEMBER)
};

// Open the library and bind its table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenXlibLibrary();
bool OpenXextLibrary();
// Xlib's table, bound on the first call.
const XlibApi& Xlib();
// The shape extension's bound table.
const XextApi& Xext();
