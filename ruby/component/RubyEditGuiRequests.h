#pragma once
// RubyEdit methods that ask the GUI for something: message boxes, drop lists, edits, key state.
#include "platform/mfc/CString.h"
#include "ruby/host/RubyTypes.h"

void DefineRubyEditGuiMethods(VALUE rubyEditClass);

// The virtual key isKeyPressed asks for: a non-zero code as it is; else from the text (key words,
// the arrow names, or the US layout's key of the first character); 0 or below: none.
int ScriptKeyCode(int code, const CString& text);
