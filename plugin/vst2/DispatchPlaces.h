#pragma once
// Where each host dispatcher call runs. Most run on the plug-in's UI thread while the host's
// thread waits; answers fixed after construction and the parameter calls, which take the audio
// lock themselves, run on the caller's thread. A call that arrives on the host's audio thread does
// not wait for the UI thread: it runs there under the audio lock, which keeps it apart from audio
// blocks and parameter changes. Only the editor window's calls and closing always run on the UI
// thread, which owns the windows and timers they touch; hosts make them on their GUI thread.
#include "platform/vst2/Vst2Abi.h"

enum class DispatchPlace {
  UiThread,        // on the UI thread; from the audio thread: there, under the audio lock
  CallerThread,    // on the caller's thread, whichever it is
  UiThreadAlways,  // on the UI thread from every thread
};

// The place of an opcode; opcodes without a row of their own run on the UI thread.
DispatchPlace DispatchPlaceOf(VstInt32 opcode);
