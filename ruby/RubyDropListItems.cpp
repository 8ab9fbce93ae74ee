/*
 * Drop-list hooks that define nothing; the lookup yields null.
 */
#include "ruby/RubyDropListItems.h"

void DefineDropListItemsClass() {}
CDropListItems* RubyDropListItemsNative(VALUE) { return nullptr; }
