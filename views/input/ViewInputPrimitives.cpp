/*
 * Hands the primitive factory one table with a row for each input component: the class name as
 * text, the MakePrimitive instance for that class, then the number of inputs and the number of
 * outputs. Most counts are written as the last pin of an enumeration plus one, so they follow the
 * pin lists in the component headers. Nothing here keeps state, and the whole table goes over in a
 * single RegisterPrimitiveClasses call.
 */
#include "views/input/ViewInputPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/input/InstCursor.h"
#include "views/input/InstDroppedFiles.h"
#include "views/input/InstKeyState.h"
#include "views/input/InstMouseDrags.h"
#include "views/input/InstMouseEvents.h"
#include "views/input/InstViewWindow.h"
#include "views/input/InstWindowControls.h"

// Each row names its class twice, and the compiler checks only the template argument. A misspelt
// string still builds, so change both together when a class is renamed.
void RegisterViewInputPrimitives() {
  // Enumerators count from 0, so the last pin plus one is the number of pins: ExeZoomPins has
  // kLevel = 0 and kTrigger = 1, which gives 2 inputs. A pin added after the one named in a row is
  // not counted until the row names the new last pin. The literal 1 of the full-screen and quit
  // rows equals WindowActionPins::In::kTrigger + 1. The superseded panel gives kPinsVariable in
  // place of an input count but has a fixed 3 outputs, as kViewHeight is 2.
  RegisterPrimitiveClasses({
      {"CInstMouseArea", &MakePrimitive<CInstMouseArea>,
       MouseAreaPins::In::kTooltip + 1, MouseAreaPins::Out::kMouse + 1},
      {"CInstMouseCapture", &MakePrimitive<CInstMouseCapture>,
       MouseCapturePins::In::kRelease + 1, MouseCapturePins::Out::kMouse + 1},
      {"CInstMouseLDown", &MakePrimitive<CInstMouseLDown>,
       MouseClickPins::In::kMouse + 1, MouseClickPins::Out::kTrigger + 1},
      {"CInstMouseLUp", &MakePrimitive<CInstMouseLUp>,
       MouseClickPins::In::kMouse + 1, MouseClickPins::Out::kTrigger + 1},
      {"CInstMouseRDown", &MakePrimitive<CInstMouseRDown>,
       MouseClickPins::In::kMouse + 1, MouseClickPins::Out::kTrigger + 1},
      {"CInstMouseRUp", &MakePrimitive<CInstMouseRUp>,
       MouseClickPins::In::kMouse + 1, MouseClickPins::Out::kTrigger + 1},
      {"CInstMouseLDoubleClick", &MakePrimitive<CInstMouseLDoubleClick>,
       MouseClickPins::In::kMouse + 1, MouseClickPins::Out::kTrigger + 1},
      {"CInstMouseRDoubleClick", &MakePrimitive<CInstMouseRDoubleClick>,
       MouseClickPins::In::kMouse + 1, MouseClickPins::Out::kTrigger + 1},
      {"CInstMouseMove", &MakePrimitive<CInstMouseMove>, MouseClickPins::In::kMouse + 1, MouseClickPins::Out::kY + 1},
      {"CInstMouseOver", &MakePrimitive<CInstMouseOver>, MouseOverPins::In::kArea + 1, MouseOverPins::Out::kOver + 1},
      {"CInstMouseWheel", &MakePrimitive<CInstMouseWheel>,
       MouseWheelPins::In::kMouse + 1, MouseWheelPins::Out::kWheel + 1},
      {"CInstMouseDrag", &MakePrimitive<CInstMouseDrag>,
       MouseDragPins::In::kCursorMode + 1, MouseDragPins::Out::kTrigger + 1},
      {"CInstMouseDragAbs", &MakePrimitive<CInstMouseDragAbs>,
       MouseDragAbsPins::In::kMouse + 1, MouseDragAbsPins::Out::kY + 1},
      {"CInstMouseDragAcuX", &MakePrimitive<CInstMouseDragAcuX>,
       MouseDragAcuPins::In::kCursorMode + 1, MouseDragAcuPins::Out::kDragging + 1},
      {"CInstMouseDragAcuY", &MakePrimitive<CInstMouseDragAcuY>,
       MouseDragAcuPins::In::kCursorMode + 1, MouseDragAcuPins::Out::kDragging + 1},
      {"CInstMouseDragAcuXY", &MakePrimitive<CInstMouseDragAcuXY>,
       MouseDragAcuXYPins::In::kCursorMode + 1, MouseDragAcuXYPins::Out::kDragging + 1},
      {"CInstMouseDropFiles", &MakePrimitive<CInstMouseDropFiles>,
       MouseDropFilesPins::In::kMostFiles + 1, MouseDropFilesPins::Out::kDropped + 1},
      {"CInstIsKeyPressed", &MakePrimitive<CInstIsKeyPressed>,
       IsKeyPressedPins::In::kPoll + 1, IsKeyPressedPins::Out::kPressed + 1},
      {"CInstShowCursor", &MakePrimitive<CInstShowCursor>, ShowCursorPins::In::kRestorePosition + 1, 0},
      {"CInstExeZoom", &MakePrimitive<CInstExeZoom>, ExeZoomPins::In::kTrigger + 1, 0},
      {"CInstFullScreen", &MakePrimitive<CInstFullScreen>, 1, 0},
      {"CInstQuitExe", &MakePrimitive<CInstQuitExe>, 1, 0},
      {"CInstFocusMode", &MakePrimitive<CInstFocusMode>, WindowActionPins::In::kTrigger + 1, 0},
      {"CInstModuleGuiSupersed", &MakePrimitive<CInstModuleGuiSupersed>,
       kPinsVariable, PanelSupersedPins::Out::kViewHeight + 1},
      {"CInstViewWindow", &MakePrimitive<CInstViewWindow>,
       ViewWindowPins::In::kTitle + 1, ViewWindowPins::Out::kShown + 1},
  });
}
