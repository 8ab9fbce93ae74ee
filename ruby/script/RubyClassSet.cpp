/*
 * Hands over the functions that turn native drawing values into script objects, then defines the
 * Kernel functions and the script classes, one group per call.
 */
#include "ruby/script/RubyClassSet.h"

#include "ruby/classes/RubyBitmap.h"
#include "ruby/classes/RubyBrushes.h"
#include "ruby/classes/RubyColor.h"
#include "ruby/classes/RubyDropListItems.h"
#include "ruby/component/RubyEditClass.h"
#include "ruby/classes/RubyFontClasses.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/classes/RubyGraphicsPath.h"
#include "ruby/script/RubyKernel.h"
#include "ruby/host/RubyMidi.h"
#include "ruby/host/RubyValues.h"
#include "ruby/classes/RubyPen.h"
#include "ruby/classes/RubyRegistry.h"
#include "ruby/classes/RubyView.h"

void DefineRubyClasses() {
  // A member left unset here stays null, and that kind of drawing value then reaches scripts as
  // nil.
  SRubyDrawingValueMakers makers;
  makers.colour = &RubyColorFromArgb;
  makers.pen = &RubyPenFromNative;
  makers.bitmap = &RubyBitmapFromNative;
  makers.font = &RubyFontFromNative;
  makers.stringFormat = &RubyStringFormatFromNative;
  SetRubyDrawingValueMakers(makers);
  // The load path and Kernel functions are in place before the classes below; an exception in the
  // Kernel script is dropped inside, so the definitions go on.
  DefineStartupScriptAndKernel();
  DefineRubyEditClasses();  // RubyEdit, RubyEditConnector, CustomModule
  DefineLineFormatClass();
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
