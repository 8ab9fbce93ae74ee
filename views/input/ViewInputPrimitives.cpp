#include "views/ViewInputPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/InstCursor.h"
#include "views/InstDroppedFiles.h"
#include "views/InstKeyState.h"
#include "views/InstMouseDrags.h"
#include "views/InstMouseEvents.h"
#include "views/InstViewWindow.h"
#include "views/InstWindowControls.h"

void RegisterViewInputPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstMouseArea", &MakePrimitive<CInstMouseArea>},
      {"CInstMouseCapture", &MakePrimitive<CInstMouseCapture>},
      {"CInstMouseLDown", &MakePrimitive<CInstMouseLDown>},
      {"CInstMouseLUp", &MakePrimitive<CInstMouseLUp>},
      {"CInstMouseRDown", &MakePrimitive<CInstMouseRDown>},
      {"CInstMouseRUp", &MakePrimitive<CInstMouseRUp>},
      {"CInstMouseLDoubleClick", &MakePrimitive<CInstMouseLDoubleClick>},
      {"CInstMouseRDoubleClick", &MakePrimitive<CInstMouseRDoubleClick>},
      {"CInstMouseMove", &MakePrimitive<CInstMouseMove>},
      {"CInstMouseOver", &MakePrimitive<CInstMouseOver>},
      {"CInstMouseWheel", &MakePrimitive<CInstMouseWheel>},
      {"CInstMouseDrag", &MakePrimitive<CInstMouseDrag>},
      {"CInstMouseDragAbs", &MakePrimitive<CInstMouseDragAbs>},
      {"CInstMouseDragAcuX", &MakePrimitive<CInstMouseDragAcuX>},
      {"CInstMouseDragAcuY", &MakePrimitive<CInstMouseDragAcuY>},
      {"CInstMouseDragAcuXY", &MakePrimitive<CInstMouseDragAcuXY>},
      {"CInstMouseDropFiles", &MakePrimitive<CInstMouseDropFiles>},
      {"CInstIsKeyPressed", &MakePrimitive<CInstIsKeyPressed>},
      {"CInstShowCursor", &MakePrimitive<CInstShowCursor>},
      {"CInstExeZoom", &MakePrimitive<CInstExeZoom>},
      {"CInstFullScreen", &MakePrimitive<CInstFullScreen>},
      {"CInstQuitExe", &MakePrimitive<CInstQuitExe>},
      {"CInstFocusMode", &MakePrimitive<CInstFocusMode>},
      {"CInstModuleGuiSupersed", &MakePrimitive<CInstModuleGuiSupersed>},
      {"CInstViewWindow", &MakePrimitive<CInstViewWindow>},
  });
}
