#pragma once
// Registers the message box, button trigger, file and folder dialog, drop-list and popup-list
// component classes with the factory.
void RegisterViewDialogPrimitives();
