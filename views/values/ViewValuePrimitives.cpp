#include "views/values/ViewValuePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/values/ColorConversions.h"
#include "views/values/InstAreaConverters.h"
#include "views/values/InstColor.h"
#include "views/values/InstColorMatrix.h"
#include "views/values/InstFont.h"
#include "views/values/InstPen.h"
#include "views/values/InstTextMeasure.h"

void RegisterViewValuePrimitives() {
  RegisterPrimitiveClasses({
      {"CInstColor", &MakePrimitive<CInstColor>},
      {"CInstColorToHSV", &MakePrimitive<CInstColorToHSV>},
      {"CInstHSVToColor", &MakePrimitive<CInstHSVToColor>},
      {"CInstColorToInt", &MakePrimitive<CInstColorToInt>},
      {"CInstIntToColor", &MakePrimitive<CInstIntToColor>},
      {"CInstColorMatrix", &MakePrimitive<CInstColorMatrix>},
      {"CInstColorMatrixSet", &MakePrimitive<CInstColorMatrixSet>},
      {"CInstFont", &MakePrimitive<CInstFont>},
      {"CInstFontAttributes", &MakePrimitive<CInstFontAttributes>},
      {"CInstPen", &MakePrimitive<CInstPen>},
      {"CInstPenAttributes", &MakePrimitive<CInstPenAttributes>},
      {"CInstAreaToFloat", &MakePrimitive<CInstAreaToFloat>},
      {"CInstFloatToArea", &MakePrimitive<CInstFloatToArea>},
      {"CInstAreaUnion", &MakePrimitive<CInstAreaUnion>},
      {"CInstGraphToPA", &MakePrimitive<CInstGraphToPA>},
      {"CInstGridToPixel", &MakePrimitive<CInstGridToPixel>},
      {"CInstGridToPixelArea", &MakePrimitive<CInstGridToPixelArea>},
      {"CInstPixelToGrid", &MakePrimitive<CInstPixelToGrid>},
      {"CInstPixelToGridArea", &MakePrimitive<CInstPixelToGridArea>},
      {"CInstMeasureText", &MakePrimitive<CInstMeasureText>},
  });
}
