/*
 * Maps a script's key name to a keysym and then to a virtual key, throwing std::invalid_argument
 * when either lookup yields 0.
 */
#include "tools/twedit/ScriptKeys.h"

#include <stdexcept>

#include "platform/ui/backends/KeyTable.h"
#include "tools/xsession/XSession.h"

UINT VirtualKeyOfName(const std::string& name) {
  const unsigned long sym = XSession::KeySymOf(name);
  const UINT key = sym == 0 ? 0 : VirtualKeyFromKeySym(sym);
  if (key == 0) throw std::invalid_argument("unknown key " + name);
  return key;
}

void RequirePrintableText(const std::string& text) {
  // Where char is signed, bytes above 0x7F are negative and fail the lower bound.
  for (char c : text)
    if (c < 0x20 || c > 0x7E) throw std::invalid_argument("type takes printable ASCII text");
}
