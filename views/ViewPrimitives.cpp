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

void RegisterViewPrimitives() {
  RegisterViewInputPrimitives();
  RegisterViewDialogPrimitives();
  RegisterViewValuePrimitives();
  RegisterPrimitiveClasses({
      {"CInstDrawLine", &MakePrimitive<CInstDrawLine>},
      {"CInstViewDrawRect", &MakePrimitive<CInstViewDrawRect>},
      {"CInstViewFillRect", &MakePrimitive<CInstViewFillRect>},
      {"CInstDrawRRect", &MakePrimitive<CInstDrawRRect>},
      {"CInstDrawFRRect", &MakePrimitive<CInstDrawFRRect>},
      {"CInstDrawEllipse", &MakePrimitive<CInstDrawEllipse>},
      {"CInstDrawFEllipse", &MakePrimitive<CInstDrawFEllipse>},
      {"CInstViewDrawArc", &MakePrimitive<CInstViewDrawArc>},
      {"CInstDrawGraphDots", &MakePrimitive<CInstDrawGraphDots>},
      {"CInstDrawGraphLines", &MakePrimitive<CInstDrawGraphLines>},
      {"CInstDrawPALines", &MakePrimitive<CInstDrawPALines>},
      {"CInstDrawText", &MakePrimitive<CInstDrawText>},
      {"CInstDrawLoop", &MakePrimitive<CInstDrawLoop>},
      {"CInstFillLinearGradRect", &MakePrimitive<CInstFillLinearGradRect>},
      {"CInstFillRadialGradRect", &MakePrimitive<CInstFillRadialGradRect>},
      {"CInstSmooth", &MakePrimitive<CInstSmooth>},
      {"CInstBackgroundColor", &MakePrimitive<CInstBackgroundColor>},
      {"CInstDrawRotate", &MakePrimitive<CInstDrawRotate>},
      {"CInstDrawScale", &MakePrimitive<CInstDrawScale>},
      {"CInstDrawClip", &MakePrimitive<CInstDrawClip>},
      {"CInstDrawInvalidate", &MakePrimitive<CInstDrawInvalidate>},
      {"CInstDrawInvalidateArea", &MakePrimitive<CInstDrawInvalidateArea>},
      {"CInstRedrawLimiter", &MakePrimitive<CInstRedrawLimiter>},
      {"CInstRedrawsSuspended", &MakePrimitive<CInstRedrawsSuspended>},
      {"CInstViewArea", &MakePrimitive<CInstViewArea>},
      {"CInstViewSize", &MakePrimitive<CInstViewSize>},
      {"CInstViewResize", &MakePrimitive<CInstViewResize>},
      {"CInstViewCache", &MakePrimitive<CInstViewCache>},
      {"CInstViewScale", &MakePrimitive<CInstViewScale>},
      {"CInstViewSection", &MakePrimitive<CInstViewSection>},
      {"CInstDrawBitmap", &MakePrimitive<CInstDrawBitmap>},
      {"CInstDrawBitmapArea", &MakePrimitive<CInstDrawBitmapArea>},
      {"CInstDrawBitmapRC", &MakePrimitive<CInstDrawBitmapRC>},
  });
  RegisterViewPicturePrimitives();
  RegisterViewTextPrimitives();
}
