/*
 * Makes the script classes known to Ruby by running their definers one after another, beginning
 * with the startup script and kernel. A Ruby exception raised in one definer leaves the later ones
 * undone.
 */
#include "ruby/RubyClassDefiners.h"

#include "ruby/RubyBitmap.h"
#include "ruby/RubyBrushes.h"
#include "ruby/RubyColor.h"
#include "ruby/RubyDropListItems.h"
#include "ruby/RubyEditClass.h"
#include "ruby/RubyFontClasses.h"
#include "ruby/RubyFrame.h"
#include "ruby/RubyGraphicsPath.h"
#include "ruby/RubyKernel.h"
#include "ruby/RubyMidi.h"
#include "ruby/RubyPen.h"
#include "ruby/RubyRegistry.h"
#include "ruby/RubyView.h"

void DefineRubyClasses() {
  DefineStartupScriptAndKernel();
  DefineRubyEditClasses();  // RubyEdit, RubyEditConnector, CustomModule
  DefineLineFormatClass();
  // RubyColorFromArgb answers nil until this has run.
  DefineColorClass();
  DefineFontClass();
  DefineStringFormatClass();
  DefineCustomLineCapClass();
  DefinePenClass();
  DefineBrushClasses();
  DefineGraphicsPathClass();
  DefineBitmapClasses();  // BitmapData, Bitmap
  DefineViewClass();
  DefineMidiClass();
  DefineFrameClass();
  DefineRegistryClass();
  DefineDropListItemsClass();
}
