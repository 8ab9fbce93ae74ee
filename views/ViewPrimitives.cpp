/*
 * Fills the factory table with the view components. Part of them is listed here row by row, and
 * the input, dialog, value, picture and text groups are added by their own registration functions.
 * A row ties a class name to the function that makes the component and to its numbers of inputs
 * and outputs. Those numbers come from the pin enums in the component headers, so the table
 * follows the pin lists instead of repeating them as literals.
 */
#include "views/ViewPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/draw/InstBackgroundColor.h"
#include "views/draw/InstDrawBitmaps.h"
#include "views/draw/InstDrawGradients.h"
#include "views/draw/InstDrawGraphs.h"
#include "views/draw/InstDrawLoop.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstDrawText.h"
#include "views/draw/InstDrawTransforms.h"
#include "views/draw/InstRedraw.h"
#include "views/draw/InstViewArea.h"
#include "views/draw/InstViewCache.h"
#include "views/draw/InstViewFrames.h"
#include "views/input/ViewInputPrimitives.h"
#include "views/pictures/ViewPicturePrimitives.h"
#include "views/dialogs/ViewDialogPrimitives.h"
#include "views/values/ViewValuePrimitives.h"
#include "views/text/ViewTextPrimitives.h"

// No flag is kept here, so a second call runs each registration again. That repeated calls do no
// harm therefore rests on RegisterPrimitiveClasses and on the group functions, and a group added
// here has to tolerate repetition too.
void RegisterViewPrimitives() {
  RegisterViewInputPrimitives();
  RegisterViewDialogPrimitives();
  RegisterViewValuePrimitives();
  // Pins are numbered from 0, so the last pin plus one is the count: an enum ending at 2 gives 3.
  // The pin named in a row must therefore stay the last of its enum; when one is appended after
  // it, the row has to name the new pin, or the count falls one short. A literal 0 stands for a
  // side without pins, as for the outputs of CInstBackgroundColor and the inputs of
  // CInstRedrawsSuspended. The name string is not checked against the template argument, so a
  // mismatch between the two still compiles.
  RegisterPrimitiveClasses({
      {"CInstDrawLine", &MakePrimitive<CInstDrawLine>, DrawOutlinePins::In::kPen + 1, DrawOutlinePins::Out::kView + 1},
      {"CInstViewDrawRect", &MakePrimitive<CInstViewDrawRect>,
       DrawOutlinePins::In::kPen + 1, DrawOutlinePins::Out::kView + 1},
      {"CInstViewFillRect", &MakePrimitive<CInstViewFillRect>,
       DrawFillPins::In::kColour + 1, DrawFillPins::Out::kView + 1},
      {"CInstDrawRRect", &MakePrimitive<CInstDrawRRect>,
       DrawRoundRectPins::In::kRadius + 1, DrawRoundRectPins::Out::kView + 1},
      {"CInstDrawFRRect", &MakePrimitive<CInstDrawFRRect>,
       FillRoundRectPins::In::kRadius + 1, FillRoundRectPins::Out::kView + 1},
      {"CInstDrawEllipse", &MakePrimitive<CInstDrawEllipse>,
       DrawOutlinePins::In::kPen + 1, DrawOutlinePins::Out::kView + 1},
      {"CInstDrawFEllipse", &MakePrimitive<CInstDrawFEllipse>,
       DrawFillPins::In::kColour + 1, DrawFillPins::Out::kView + 1},
      {"CInstViewDrawArc", &MakePrimitive<CInstViewDrawArc>,
       DrawArcPins::In::kSweepAngle + 1, DrawArcPins::Out::kView + 1},
      {"CInstDrawGraphDots", &MakePrimitive<CInstDrawGraphDots>,
       GraphDotsPins::In::kBipolar + 1, GraphDotsPins::Out::kView + 1},
      {"CInstDrawGraphLines", &MakePrimitive<CInstDrawGraphLines>,
       GraphLinesPins::In::kFillMode + 1, GraphLinesPins::Out::kView + 1},
      {"CInstDrawPALines", &MakePrimitive<CInstDrawPALines>,
       PointArrayLinesPins::In::kCurve + 1, PointArrayLinesPins::Out::kView + 1},
      {"CInstDrawText", &MakePrimitive<CInstDrawText>, DrawTextPins::In::kFormat + 1, DrawTextPins::Out::kView + 1},
      {"CInstDrawLoop", &MakePrimitive<CInstDrawLoop>, DrawLoopPins::In::kEnd + 1, DrawLoopPins::Out::kValue + 1},
      {"CInstFillLinearGradRect", &MakePrimitive<CInstFillLinearGradRect>,
       LinearGradientPins::In::kAngle + 1, LinearGradientPins::Out::kView + 1},
      {"CInstFillRadialGradRect", &MakePrimitive<CInstFillRadialGradRect>,
       RadialGradientPins::In::kFocusY + 1, RadialGradientPins::Out::kView + 1},
      {"CInstSmooth", &MakePrimitive<CInstSmooth>, SmoothPins::In::kClearType + 1, SmoothPins::Out::kView + 1},
      {"CInstBackgroundColor", &MakePrimitive<CInstBackgroundColor>, BackgroundColorPins::In::kColour + 1, 0},
      {"CInstDrawRotate", &MakePrimitive<CInstDrawRotate>,
       DrawRotatePins::In::kAngle + 1, DrawRotatePins::Out::kView + 1},
      {"CInstDrawScale", &MakePrimitive<CInstDrawScale>,
       DrawScalePins::In::kFactorY + 1, DrawScalePins::Out::kView + 1},
      {"CInstDrawClip", &MakePrimitive<CInstDrawClip>,
       DrawClipPins::In::kCombineMode + 1, DrawClipPins::Out::kView + 1},
      {"CInstDrawInvalidate", &MakePrimitive<CInstDrawInvalidate>,
       DrawInvalidatePins::In::kImmediate + 1, DrawInvalidatePins::Out::kView + 1},
      {"CInstDrawInvalidateArea", &MakePrimitive<CInstDrawInvalidateArea>,
       DrawInvalidateAreaPins::In::kImmediate + 1, DrawInvalidateAreaPins::Out::kView + 1},
      {"CInstRedrawLimiter", &MakePrimitive<CInstRedrawLimiter>,
       RedrawLimiterPins::In::kTrigger + 1, RedrawLimiterPins::Out::kTrigger + 1},
      {"CInstRedrawsSuspended", &MakePrimitive<CInstRedrawsSuspended>, 0, RedrawsSuspendedPins::Out::kSuspended + 1},
      {"CInstViewArea", &MakePrimitive<CInstViewArea>, ViewAreaPins::In::kView + 1, ViewAreaPins::Out::kArea + 1},
      {"CInstViewSize", &MakePrimitive<CInstViewSize>, ViewSizePins::In::kView + 1, ViewSizePins::Out::kHeight + 1},
      {"CInstViewResize", &MakePrimitive<CInstViewResize>,
       ViewResizePins::In::kResize + 1, ViewResizePins::Out::kView + 1},
      {"CInstViewCache", &MakePrimitive<CInstViewCache>, ViewCachePins::In::kDrop + 1, ViewCachePins::Out::kView + 1},
      {"CInstViewScale", &MakePrimitive<CInstViewScale>, ViewScalePins::In::kFactor + 1, ViewScalePins::Out::kView + 1},
      {"CInstViewSection", &MakePrimitive<CInstViewSection>,
       ViewSectionPins::In::kHeight + 1, ViewSectionPins::Out::kView + 1},
      {"CInstDrawBitmap", &MakePrimitive<CInstDrawBitmap>,
       DrawBitmapPins::In::kOpacity + 1, DrawBitmapPins::Out::kView + 1},
      {"CInstDrawBitmapArea", &MakePrimitive<CInstDrawBitmapArea>,
       DrawBitmapAreaPins::In::kColourMatrix + 1, DrawBitmapAreaPins::Out::kView + 1},
      {"CInstDrawBitmapRC", &MakePrimitive<CInstDrawBitmapRC>,
       DrawBitmapMatrixPins::In::kColourMatrix + 1, DrawBitmapMatrixPins::Out::kView + 1},
  });
  // These groups are registered apart from the table above, so a picture or text component belongs
  // in its group's function. Classes that share a pin namespace, such as the line, rectangle and
  // ellipse outlines, change their counts together when that enum changes.
  RegisterViewPicturePrimitives();
  RegisterViewTextPrimitives();
}
