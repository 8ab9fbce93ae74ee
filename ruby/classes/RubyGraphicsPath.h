#pragma once
// The script class GraphicsPath.
#include "ruby/host/RubyTypes.h"

namespace Gdiplus { class GraphicsPath; }

void DefineGraphicsPathClass();
// The path of an object whose class name is exactly "GraphicsPath"; else null.
Gdiplus::GraphicsPath* RubyPathNative(VALUE value);
