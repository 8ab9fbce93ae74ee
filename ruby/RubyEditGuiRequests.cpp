/*
 * Accepts the RubyEdit class value and adds no methods.
 */
#include "ruby/RubyEditGuiRequests.h"

void DefineRubyEditGuiMethods(VALUE) {}
