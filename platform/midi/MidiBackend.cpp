/*
 * Chooses the MIDI back end of the process and words its result codes. An installed back end takes
 * precedence, and the ALSA one is made only when it is first needed.
 */
#include "platform/midi/MidiBackend.h"


#include <atomic>

#include "platform/base/AlsaApi.h"
#include "platform/midi/AlsaMidiBackend.h"

namespace {
// Null means the system back end. Not owned: whoever installs a back end keeps it alive while it
// is in use.
std::atomic<IMidiBackend*> g_backend{nullptr};
}

std::string GetMidiErrorText(int code) {
  std::string text;
  switch (code) {
    case kMidiNoError: text = "No error."; break;
    case kMidiErrBadDevice: text = "There is no MIDI device with this number."; break;
    case kMidiErrAllocated: text = "The MIDI device is in use."; break;
    case kMidiErrInvalidHandle: text = "The MIDI device is not open."; break;
    case kMidiErrNoMemory: text = "Out of memory for the MIDI device."; break;
    case kMidiErrInvalidParam: text = "A MIDI call was given a bad argument."; break;
    case kMidiErrStillPlaying: text = "The MIDI device still holds buffers."; break;
    case kMidiErrNotReady: text = "The MIDI device is busy."; break;
    case kMidiErrNoDevice: text = "No MIDI device was found."; break;
    default:
      // A negative code comes from the MIDI library, which is open by then.
      text = code < 0 && OpenAlsaLibrary() ? Alsa().snd_strerror(code) : "Unknown MIDI error.";
      break;
  }
  if (text.size() > 127) text.resize(127);
  return text;
}

IMidiBackend* GetMidiBackend() {
  // Checked first, so with another back end installed the ALSA sequencer isn't even opened.
  if (IMidiBackend* b = g_backend.load()) return b;
  // The system back end lives for the whole process once asked for.
  static CAlsaMidiBackend* system = new CAlsaMidiBackend();
  return system;
}

// Swaps in one atomic step and deletes neither back end, so a caller can put the returned one back
// later.
IMidiBackend* SetMidiBackend(IMidiBackend* backend) { return g_backend.exchange(backend); }
