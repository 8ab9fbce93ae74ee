#pragma once
// RubyEdit methods about the component's view: redraw, captureMouse, releaseMouse, getViewSize,
// getViewPos, setViewSize, showInParent.
#include "ruby/host/RubyTypes.h"

void DefineRubyEditViewMethods(VALUE rubyEditClass);
