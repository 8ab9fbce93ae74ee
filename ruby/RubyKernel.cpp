/*
 * A start-up step that runs no script and defines nothing.
 */
#include "ruby/RubyKernel.h"

void DefineStartupScriptAndKernel() {}
