#include "views/pictures/ViewPicturePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/pictures/InstBitmapArrays.h"
#include "views/pictures/InstBitmapCreate.h"
#include "views/pictures/InstBitmapFile.h"
#include "views/pictures/InstBitmapPixels.h"
#include "views/pictures/InstBitmapSave.h"
#include "views/pictures/InstSvg.h"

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
