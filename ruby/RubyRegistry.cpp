/*
 * A registration step that defines no script class.
 */
#include "ruby/RubyRegistry.h"

void DefineRegistryClass() {}
