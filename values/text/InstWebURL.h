#pragma once
// Hands a text to the desktop's opener ("xdg-open") when triggered, so a schematic can open a web
// page, a document or a program. The text goes as one argument, never through a shell.
#include <functional>

#include "engine/component/Inst.h"

namespace WebUrlPins {
namespace In { enum : int { kText, kOpen }; }
}

// Starts the opener for a text; answers whether it was started. Replaceable (null: the desktop
// opener) so that programs without a desktop can record what would be opened.
using UrlOpener = std::function<bool(const CString& text)>;
UrlOpener SetUrlOpener(UrlOpener opener);
// The desktop opener: posix_spawnp of "xdg-open" with the argument vector {"xdg-open", text}; the
// child is reaped on a thread of its own, so the caller does not wait for it.
bool OpenWithDesktop(const CString& text);

class CInstWebURL : public CInst {
 public:
  CInstWebURL(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  bool TriggerOnLinkChange(int i) override;
  // A text starting with '-' would read as an option of the opener: it is refused.
  void L2R_TriggerId(TriggerId id, int i) override;
};
