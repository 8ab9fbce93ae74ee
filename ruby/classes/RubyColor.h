#pragma once
// The script class Color: an ARGB colour value that scripts make and that crosses to and from
// Colour connectors.
#include <cstdint>
#include "ruby/host/RubyTypes.h"

void DefineColorClass();
// A new Color object holding argb.
VALUE RubyColorFromArgb(uint32_t argb);
// The ARGB value of an object whose class name is exactly "Color"; null for anything else.
const uint32_t* RubyColorNative(VALUE value);
