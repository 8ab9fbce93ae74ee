// Built-in MODULE resource 4000, the properties panel of the Float, Int and String edit boxes: one
// text field. Module input 1 reads the edit box's value as text into the field (the connector
// conversion formats numbers); typing in the field sends the text out of module output 0, and the
// edit box reads it back as its own kind.
#include "PropertyModuleParts.inc"

  .section .rodata.tw_property_module_resources,"a"
  .globl tw_property_module_4000
  .hidden tw_property_module_4000
tw_property_module_4000:
  MODULE_HEAD tw_property_module_4000, tw_property_module_4000_end, 12, "valuecontrol", 7
  PROPERTIES_IN 2, 30                                       // child 0
  MODULE_IN 2, 2, TW_TRIGGER                                // child 1: module input 0, unused
  MODULE_IN 2, 6, TW_STRING                                 // child 2: module input 1, the value
  MODULE_OUT 40, 6, TW_STRING                               // child 3: module output 0
  FIELD 10, 20, 0.0, 0.0, 16.0                              // children 4-6: the text field
  .short 6                                                  // links
  FIELD_LINKS 0, 4
  LINK 2, 0, 6, TW_EDIT_TEXT_IN                             // value -> field text
  LINK 6, TW_EDIT_TEXT_OUT, 3, 0                            // typed text -> output 0
  MODULE_TAIL
  MODULE_END 4000

  .section .note.GNU-stack,"",@progbits
