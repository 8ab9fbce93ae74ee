// The halted state of the Ruby component: switched off by the user's ON/OFF button, or by the host
// when a script call ran out of time, the interpreter was busy or could not be started.
#include <string>

#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "platform/base/StringTable.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyInterpreter.h"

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
      // An interpreter that never came up (another build's holds the process) is what the
      // component shows instead of the halt.
      const CString startError = CRubyInterpreter::GetInstance()->GetStartError();
      const std::string text = LoadResString(kRubyHaltedMessageId);
      if (!startError.IsEmpty())
        SetErrorText(startError, -1);
      else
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
