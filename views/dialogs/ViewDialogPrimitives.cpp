/*
 * Ties each dialog component's class name to the function that creates it and to its input and
 * output counts, in one table handed to the factory.
 */
#include "views/dialogs/ViewDialogPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/dialogs/InstButtonTrigger.h"
#include "views/dialogs/InstDropList.h"
#include "views/dialogs/InstColorDialog.h"
#include "views/dialogs/InstFileDialog.h"
#include "views/dialogs/InstMessageBox.h"
#include "views/dialogs/InstPopupList.h"

void RegisterViewDialogPrimitives() {
  // Pin enums start at 0, so the last pin plus one is the count: the popup list has 7 + 1 = 8
  // inputs and 2 + 1 = 3 outputs. A pin appended to an enum must also replace the last pin named
  // here.
  RegisterPrimitiveClasses({
      {"CInstButtonTrigger", &MakePrimitive<CInstButtonTrigger>, 0, ButtonTriggerPins::Out::kTrigger + 1},
      {"CInstMsgBox", &MakePrimitive<CInstMsgBox>, MsgBoxPins::In::kButtons + 1, MsgBoxPins::Out::kAccepted + 1},
      {"CInstColorDialog", &MakePrimitive<CInstColorDialog>,
       ColorDialogPins::In::kInitial + 1, ColorDialogPins::Out::kCancel + 1},
      {"CInstFileDialog", &MakePrimitive<CInstFileDialog>,
       FileDialogPins::In::kExtension + 1, FileDialogPins::Out::kCancel + 1},
      {"CInstFolderDialog", &MakePrimitive<CInstFolderDialog>,
       FolderDialogPins::In::kFolder + 1, FolderDialogPins::Out::kCancel + 1},
      {"CInstGuiDropList", &MakePrimitive<CInstGuiDropList>,
       DropListPins::In::kLayout + 1, DropListPins::Out::kCancelled + 1},
      {"CInstGuiPopupList", &MakePrimitive<CInstGuiPopupList>,
       PopupListPins::In::kSelect + 1, PopupListPins::Out::kIndex + 1},
  });
}
