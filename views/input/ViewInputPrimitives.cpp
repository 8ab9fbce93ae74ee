#include "views/input/ViewInputPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/input/InstCursor.h"
#include "views/input/InstDroppedFiles.h"
#include "views/input/InstKeyState.h"
#include "views/input/InstMouseDrags.h"
#include "views/input/InstMouseEvents.h"
#include "views/input/InstViewWindow.h"
#include "views/input/InstWindowControls.h"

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
