#pragma once
// The interpreter's value type and embedding interface, with the warnings its headers raise under
// -Wall -Wextra switched off for them alone. The encoding interface stays out: its regular
// expression declarations clash with the system's <regex.h> (which the test framework includes);
// sources that need it include ruby/RubyEncoding.h.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wregister"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ruby.h>
#pragma GCC diagnostic pop
