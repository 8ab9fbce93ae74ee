/*
 * The destructor does nothing and MakeScaledDrawStyle leaves its style untouched.
 */
#include "ruby/RubyDrawStyle.h"

ScaledDrawStyle::~ScaledDrawStyle() {}
void MakeScaledDrawStyle(VALUE, float, ScaledDrawStyle&) {}
