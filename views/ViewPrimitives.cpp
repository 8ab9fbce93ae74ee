#include "views/ViewPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/InstBackgroundColor.h"
#include "views/InstDrawBitmaps.h"
#include "views/InstDrawGradients.h"
#include "views/InstDrawGraphs.h"
#include "views/InstDrawLoop.h"
#include "views/InstDrawShapes.h"
#include "views/InstDrawText.h"
#include "views/InstDrawTransforms.h"
#include "views/InstRedraw.h"
#include "views/InstViewArea.h"
#include "views/InstViewCache.h"
#include "views/InstViewFrames.h"
#include "views/ViewInputPrimitives.h"
#include "views/ViewPicturePrimitives.h"
#include "views/ViewDialogPrimitives.h"
#include "views/ViewValuePrimitives.h"
#include "views/ViewTextPrimitives.h"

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
