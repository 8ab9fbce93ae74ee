/*
 * Feeds the primitive factory one table row for each drawing-value component, pairing a class name
 * with a function that makes the component and with its input and output counts. The counts are
 * computed from the pin enums in the component headers, so the table and the pin indices used by
 * the components come from the same source.
 */
#include "views/values/ViewValuePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/values/ColorConversions.h"
#include "views/values/InstAreaConverters.h"
#include "views/values/InstColor.h"
#include "views/values/InstColorMatrix.h"
#include "views/values/InstFont.h"
#include "views/values/InstPen.h"
#include "views/values/InstTextMeasure.h"

// Nothing here registers itself during static initialisation; the rows reach the factory only when
// this function is called, so that has to happen before one of these components is looked up by
// name.
void RegisterViewValuePrimitives() {
  // Pin enums start at 0, so the last pin plus one is the count: kFormat is 3, which gives
  // CInstMeasureText four inputs. A pin appended behind the one named in a row needs that row
  // changed too, or the count stays one short. The grid and pixel converters share their pin enums
  // in pairs, so a change there affects two rows. The name string is independent of the template
  // argument, and renaming a class does not update it.
  RegisterPrimitiveClasses({
      {"CInstColor", &MakePrimitive<CInstColor>, ColorPins::In::kColour + 1, ColorPins::Out::kColour + 1},
      {"CInstColorToHSV", &MakePrimitive<CInstColorToHSV>,
       ColorToHsvPins::In::kColour + 1, ColorToHsvPins::Out::kValue + 1},
      {"CInstHSVToColor", &MakePrimitive<CInstHSVToColor>,
       HsvToColorPins::In::kValue + 1, HsvToColorPins::Out::kColour + 1},
      {"CInstColorToInt", &MakePrimitive<CInstColorToInt>,
       ColorToIntPins::In::kColour + 1, ColorToIntPins::Out::kBlue + 1},
      {"CInstIntToColor", &MakePrimitive<CInstIntToColor>,
       IntToColorPins::In::kBlue + 1, IntToColorPins::Out::kColour + 1},
      {"CInstColorMatrix", &MakePrimitive<CInstColorMatrix>,
       ColorMatrixPins::In::kParse + 1, ColorMatrixPins::Out::kValid + 1},
      {"CInstColorMatrixSet", &MakePrimitive<CInstColorMatrixSet>,
       ColorMatrixSetPins::In::kValue + 1, ColorMatrixSetPins::Out::kMatrix + 1},
      {"CInstFont", &MakePrimitive<CInstFont>, FontPins::In::kFallbacks + 1, FontPins::Out::kFont + 1},
      {"CInstFontAttributes", &MakePrimitive<CInstFontAttributes>,
       FontAttributesPins::In::kFont + 1, FontAttributesPins::Out::kStyle + 1},
      {"CInstPen", &MakePrimitive<CInstPen>, PenPins::In::kDash + 1, PenPins::Out::kPen + 1},
      {"CInstPenAttributes", &MakePrimitive<CInstPenAttributes>,
       PenAttributesPins::In::kPen + 1, PenAttributesPins::Out::kDash + 1},
      {"CInstAreaToFloat", &MakePrimitive<CInstAreaToFloat>,
       AreaToFloatPins::In::kArea + 1, AreaToFloatPins::Out::kHeight + 1},
      {"CInstFloatToArea", &MakePrimitive<CInstFloatToArea>,
       FloatToAreaPins::In::kHeight + 1, FloatToAreaPins::Out::kArea + 1},
      {"CInstAreaUnion", &MakePrimitive<CInstAreaUnion>, AreaUnionPins::In::kSecond + 1, AreaUnionPins::Out::kArea + 1},
      {"CInstGraphToPA", &MakePrimitive<CInstGraphToPA>,
       GraphToPaPins::In::kYValues + 1, GraphToPaPins::Out::kPoints + 1},
      {"CInstGridToPixel", &MakePrimitive<CInstGridToPixel>,
       GridScalePins::In::kValue + 1, GridScalePins::Out::kValue + 1},
      {"CInstGridToPixelArea", &MakePrimitive<CInstGridToPixelArea>,
       GridScaleAreaPins::In::kArea + 1, GridScaleAreaPins::Out::kArea + 1},
      {"CInstPixelToGrid", &MakePrimitive<CInstPixelToGrid>,
       GridScalePins::In::kValue + 1, GridScalePins::Out::kValue + 1},
      {"CInstPixelToGridArea", &MakePrimitive<CInstPixelToGridArea>,
       GridScaleAreaPins::In::kArea + 1, GridScaleAreaPins::Out::kArea + 1},
      {"CInstMeasureText", &MakePrimitive<CInstMeasureText>,
       MeasureTextPins::In::kFormat + 1, MeasureTextPins::Out::kArea + 1},
  });
}
