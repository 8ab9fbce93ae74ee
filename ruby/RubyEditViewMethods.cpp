/*
 * Accepts the class value and adds no view methods.
 */
#include "ruby/RubyEditViewMethods.h"

void DefineRubyEditViewMethods(VALUE) {}
