/*
 * View hooks that define nothing; conversions yield nil or null.
 */
#include "ruby/RubyView.h"

void DefineViewClass() {}
VALUE RubyViewFromData(const RubyViewData&) { return Qnil; }
RubyViewData* RubyViewDataOf(VALUE) { return nullptr; }
