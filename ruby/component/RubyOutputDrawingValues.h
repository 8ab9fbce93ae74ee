#pragma once
// The drawing objects a Ruby component's outputs answer to Pen, Font, StringFormat and Bitmap
// pulls. The Ruby thread copies them out of the outputs array (objects of exactly those classes);
// a pull hands out the copy, which lives until that output's next pull, so the pulling thread never
// touches an object the script may change or the collector may free.
#include <memory>

#include "ruby/host/RubyTypes.h"

namespace Gdiplus { class Bitmap; class Font; class Pen; class StringFormat; }

struct SRubyDrawingOutput {
  std::shared_ptr<Gdiplus::Pen> pen;
  std::shared_ptr<Gdiplus::Font> font;
  std::shared_ptr<Gdiplus::StringFormat> format;
  std::shared_ptr<Gdiplus::Bitmap> bitmap;
};

// Ruby thread: the copy of value's native object by its exact class name; empty for anything else.
SRubyDrawingOutput SnapshotDrawingOutput(VALUE value);
