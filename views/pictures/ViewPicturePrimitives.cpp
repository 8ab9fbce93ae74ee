#include "views/ViewPicturePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/InstBitmapArrays.h"
#include "views/InstBitmapCreate.h"
#include "views/InstBitmapFile.h"
#include "views/InstBitmapPixels.h"
#include "views/InstBitmapSave.h"
#include "views/InstSvg.h"

void RegisterViewPicturePrimitives() {
  RegisterPrimitiveClasses({
      {"CInstBitmapFile", &MakePrimitive<CInstBitmapFile>},
      {"CInstBitmapArray", &MakePrimitive<CInstBitmapArray>},
      {"CInstBitmapArray2", &MakePrimitive<CInstBitmapArray2>},
      {"CInstBitmapGetAt", &MakePrimitive<CInstBitmapGetAt>},
      {"CInstBitmapSH", &MakePrimitive<CInstBitmapSH>},
      {"CInstBitmapSave", &MakePrimitive<CInstBitmapSave>},
      {"CInstBitmapCreate", &MakePrimitive<CInstBitmapCreate>},
      {"CInstBitmapDrawToBitmap", &MakePrimitive<CInstBitmapDrawToBitmap>},
      {"CInstBitmapResize", &MakePrimitive<CInstBitmapResize>},
      {"CInstBitmapSize", &MakePrimitive<CInstBitmapSize>},
      {"CInstGetPixel", &MakePrimitive<CInstGetPixel>},
      {"CInstSetPixel", &MakePrimitive<CInstSetPixel>},
      {"CInstSvg", &MakePrimitive<CInstSvg>},
  });
}
