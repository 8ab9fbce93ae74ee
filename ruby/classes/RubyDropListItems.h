#pragma once
// The script class DropListItems: a tree of drop-list entries a script builds for a menu.
#include "ruby/host/RubyTypes.h"

class CDropListItems;

void DefineDropListItemsClass();
// The items of an object whose class name is exactly "DropListItems"; else null.
CDropListItems* RubyDropListItemsNative(VALUE value);
