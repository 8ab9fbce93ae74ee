#pragma once
// RubyEdit methods that ask the GUI for something: message boxes, drop lists, edits, key state.
#include "ruby/RubyTypes.h"

void DefineRubyEditGuiMethods(VALUE rubyEditClass);
