#include "views/ViewDialogPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/InstButtonTrigger.h"
#include "views/InstDropList.h"
#include "views/InstColorDialog.h"
#include "views/InstFileDialog.h"
#include "views/InstMessageBox.h"
#include "views/InstPopupList.h"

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
