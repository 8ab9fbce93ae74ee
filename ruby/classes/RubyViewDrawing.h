#pragma once
// The drawing, clip and quality methods of View.
#include "ruby/host/RubyTypes.h"

void DefineViewDrawingMethods(VALUE viewClass);
