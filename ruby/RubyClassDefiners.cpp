#include "ruby/RubyClassDefiners.h"

#include "ruby/RubyEditClass.h"
#include "ruby/RubyFrame.h"
#include "ruby/RubyMidi.h"

// The start-up script, Kernel functions, the drawing classes, Registry and DropListItems come
// with their own files; until then their places in this order stay empty.
void DefineRubyClasses() {
  DefineRubyEditClasses();  // RubyEdit, RubyEditConnector, CustomModule
  // LineFormat, Color, Font, StringFormat; CustomLineCap, Pen; brushes; GraphicsPath;
  // BitmapData, Bitmap; View: not built yet.
  DefineMidiClass();
  DefineFrameClass();
  // Registry, DropListItems: not built yet.
}
