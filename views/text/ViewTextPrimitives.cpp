#include "views/text/ViewTextPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/text/InstEditBox.h"
#include "views/text/InstMultiLineEdit.h"

void RegisterViewTextPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstGuiEdit", &MakePrimitive<CInstGuiEdit>},
      {"CInstMultiLineEdit", &MakePrimitive<CInstMultiLineEdit>},
  });
}
