#pragma once
// The interpreter's encoding interface (not for files that include <regex.h>) and the
// Windows-1252 encoding that every script string uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <ruby/encoding.h>
#pragma GCC diagnostic pop

#include "ruby/host/RubyTypes.h"

// Found once, then kept.
rb_encoding* Windows1252Encoding();
