/*
 * Registers the two text components under their class names, each with a maker function and input
 * and output counts reckoned as a pin index plus one.
 */
#include "views/text/ViewTextPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "views/text/InstEditBox.h"
#include "views/text/InstMultiLineEdit.h"

void RegisterViewTextPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstGuiEdit", &MakePrimitive<CInstGuiEdit>, GuiEditPins::In::kPassword + 1, GuiEditPins::Out::kEditing + 1},
      {"CInstMultiLineEdit", &MakePrimitive<CInstMultiLineEdit>,
       MultiLineEditPins::In::kText + 1, MultiLineEditPins::Out::kText + 1},
  });
}
