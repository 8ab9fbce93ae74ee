#include "views/dialogs/ViewDialogPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/dialogs/InstButtonTrigger.h"
#include "views/dialogs/InstDropList.h"
#include "views/dialogs/InstColorDialog.h"
#include "views/dialogs/InstFileDialog.h"
#include "views/dialogs/InstMessageBox.h"
#include "views/dialogs/InstPopupList.h"

void RegisterViewDialogPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstButtonTrigger", &MakePrimitive<CInstButtonTrigger>},
      {"CInstMsgBox", &MakePrimitive<CInstMsgBox>},
      {"CInstColorDialog", &MakePrimitive<CInstColorDialog>},
      {"CInstFileDialog", &MakePrimitive<CInstFileDialog>},
      {"CInstFolderDialog", &MakePrimitive<CInstFolderDialog>},
      {"CInstGuiDropList", &MakePrimitive<CInstGuiDropList>},
      {"CInstGuiPopupList", &MakePrimitive<CInstGuiPopupList>},
  });
}
