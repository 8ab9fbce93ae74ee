#pragma once
// The script classes BitmapData and Bitmap.
#include "ruby/host/RubyTypes.h"

namespace Gdiplus { class Bitmap; }

void DefineBitmapClasses();  // BitmapData, then Bitmap
// A new Bitmap object owning a clone of the whole bitmap in the same pixel format; nil for null.
VALUE RubyBitmapFromNative(Gdiplus::Bitmap* bitmap);
// The bitmap of an object whose class name is exactly "Bitmap" (null when it has no image).
Gdiplus::Bitmap* RubyBitmapNative(VALUE value);
