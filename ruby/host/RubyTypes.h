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

#include "ruby/link/RubyLibrary.h"

// The interpreter's variables, read where the library holds them once it is bound.
#define rb_cObject (*tw_ruby_var_rb_cObject)
#define rb_eArgError (*tw_ruby_var_rb_eArgError)
#define rb_eRangeError (*tw_ruby_var_rb_eRangeError)
#define rb_eStandardError (*tw_ruby_var_rb_eStandardError)
#define rb_eSysStackError (*tw_ruby_var_rb_eSysStackError)
#define rb_eTypeError (*tw_ruby_var_rb_eTypeError)
#define rb_mKernel (*tw_ruby_var_rb_mKernel)
