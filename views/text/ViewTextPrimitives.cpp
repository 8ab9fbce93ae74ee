#include "views/ViewTextPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/InstEditBox.h"
#include "views/InstMultiLineEdit.h"

void RegisterViewTextPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstGuiEdit", &MakePrimitive<CInstGuiEdit>},
      {"CInstMultiLineEdit", &MakePrimitive<CInstMultiLineEdit>},
  });
}
