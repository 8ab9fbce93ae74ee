// The halted state of the Ruby component: switched off by the user's ON/OFF button, or by the host
// when a script call ran out of time or the interpreter was busy.
#include <string>

#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "platform/base/StringTable.h"
#include "ruby/component/InstRubyEdit.h"

namespace {

// The text a halt with message shows; a loaded string file may word it differently.
constexpr unsigned kRubyHaltedMessageId = 19242;
TW_SHOWN_TEXT(kRubyHaltedMessageId);
constexpr const char* kRubyHaltedMessage =
    "This Ruby component was switched off because a script call took too long or the interpreter was busy. "
    "Click ON to run it again.";

}  // namespace

void CInstRubyEdit::SetHalted(bool halted, bool notify) {
  if (m_halted.exchange(halted) == halted) return;
  if (halted) {
    SetErrorText(CString(), -1);
    SetWatchText(CString());
    if (notify) {
      const std::string text = LoadResString(kRubyHaltedMessageId);
      SetErrorText(text.empty() ? CString(kRubyHaltedMessage) : CString(text.c_str()), -1);
      CInstCustom* parent = GetParent();
      if (GetSynth() && !IsEngineClosing() && parent && !parent->HasError()) parent->SetErrorInside();
    }
  } else {
    // Running again: the editors show the stored code, which runs afresh with init.
    m_editorOwner.ReloadEditors();
    OnCodeChanged();
  }
  if (IModuleEngine* engine = GetModuleEngine(GetSynth())) engine->QueueViewRedraw(this, Gdiplus::RectF(), 0);
}
