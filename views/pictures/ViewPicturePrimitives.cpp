/*
 * Fills the primitive catalogue with the picture components in one call: each table row ties a
 * class name to the MakePrimitive instance that builds it, followed by an input count and an
 * output count. The counts are taken from the pin enums of the component headers, so this table
 * and those enums have to change together.
 */
#include "views/pictures/ViewPicturePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/pictures/InstBitmapArrays.h"
#include "views/pictures/InstBitmapCreate.h"
#include "views/pictures/InstBitmapFile.h"
#include "views/pictures/InstBitmapPixels.h"
#include "views/pictures/InstBitmapSave.h"
#include "views/pictures/InstSvg.h"

void RegisterViewPicturePrimitives() {
  // Apart from the plain 0 for CInstSetPixel, which has no outputs, a count is the named pin's
  // index plus one, as pins are numbered from zero: a last pin with index 4 gives 5. A pin
  // appended after the one named here stays uncounted until the row names it instead.
  RegisterPrimitiveClasses({
      {"CInstBitmapFile", &MakePrimitive<CInstBitmapFile>,
       BitmapFilePins::In::kClear + 1, BitmapFilePins::Out::kHeight + 1},
      {"CInstBitmapArray", &MakePrimitive<CInstBitmapArray>,
       BitmapArrayPins::In::kClear + 1, BitmapArrayPins::Out::kDone + 1},
      {"CInstBitmapArray2", &MakePrimitive<CInstBitmapArray2>,
       BitmapArraySetPins::In::kClear + 1, BitmapArraySetPins::Out::kDone + 1},
      {"CInstBitmapGetAt", &MakePrimitive<CInstBitmapGetAt>,
       BitmapGetAtPins::In::kTrigger + 1, BitmapGetAtPins::Out::kDone + 1},
      {"CInstBitmapSH", &MakePrimitive<CInstBitmapSH>, BitmapHoldPins::In::kFormat + 1, BitmapHoldPins::Out::kDone + 1},
      {"CInstBitmapSave", &MakePrimitive<CInstBitmapSave>,
       BitmapSavePins::In::kFormat + 1, BitmapSavePins::Out::kDone + 1},
      {"CInstBitmapCreate", &MakePrimitive<CInstBitmapCreate>,
       BitmapCreatePins::In::kRedraw + 1, BitmapCreatePins::Out::kDone + 1},
      {"CInstBitmapDrawToBitmap", &MakePrimitive<CInstBitmapDrawToBitmap>,
       DrawToBitmapPins::In::kTrigger + 1, DrawToBitmapPins::Out::kDone + 1},
      {"CInstBitmapResize", &MakePrimitive<CInstBitmapResize>,
       BitmapResizePins::In::kTrigger + 1, BitmapResizePins::Out::kDone + 1},
      {"CInstBitmapSize", &MakePrimitive<CInstBitmapSize>,
       BitmapSizePins::In::kBitmap + 1, BitmapSizePins::Out::kHeight + 1},
      {"CInstGetPixel", &MakePrimitive<CInstGetPixel>, GetPixelPins::In::kTrigger + 1, GetPixelPins::Out::kColour + 1},
      {"CInstSetPixel", &MakePrimitive<CInstSetPixel>, SetPixelPins::In::kTrigger + 1, 0},
      {"CInstSvg", &MakePrimitive<CInstSvg>, SvgPins::In::kLoad + 1, SvgPins::Out::kMissing + 1},
  });
}
