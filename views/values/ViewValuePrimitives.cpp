#include "views/ViewValuePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/ColorConversions.h"
#include "views/InstAreaConverters.h"
#include "views/InstColor.h"
#include "views/InstColorMatrix.h"
#include "views/InstFont.h"
#include "views/InstPen.h"
#include "views/InstTextMeasure.h"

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
