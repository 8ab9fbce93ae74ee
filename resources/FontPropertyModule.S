// Built-in MODULE resource 4006 ("fontcontrol"), the properties panel of the font component:
// three text fields for the face, the size and the style words ("bold, italic"). A trigger on
// module input 1 takes the component's font apart into the fields; typing in a field builds a
// font of all three fields, which leaves through module output 0.
#include "PropertyModuleParts.inc"

// Pins of the font parts.
.equ PARTS_FACE, 0
.equ PARTS_SIZE, 1
.equ PARTS_STYLE, 2
.equ FONT_FACE, 0
.equ FONT_SIZE, 1
.equ FONT_STYLE, 2

  .section .rodata.tw_property_module_resources,"a"
  .globl tw_property_module_4006
  .hidden tw_property_module_4006
tw_property_module_4006:
  MODULE_HEAD tw_property_module_4006, tw_property_module_4006_end, 11, "fontcontrol", 15
  PROPERTIES_IN 2, 30                                       // child 0
  MODULE_IN 2, 2, TW_TRIGGER                                // child 1: module input 0, unused
  MODULE_IN 2, 6, TW_FONT                                   // child 2: module input 1, the font
  MODULE_OUT 60, 6, TW_FONT                                 // child 3: module output 0
  FIELD 20, 10, 0.0, 0.0, 16.0                              // children 4-6: face
  FIELD 20, 20, 0.0, 4.0, 16.0                              // children 7-9: size
  FIELD 20, 30, 0.0, 8.0, 16.0                              // children 10-12: style
  PLAIN 381, 10, 6                                          // child 13: font attributes
  .short 215, 50, 6                                         // child 14: the font built
  .byte 0
  .byte 0, 0                                                // not a property, no items
  .byte 5
  .ascii "Arial"
  .float 1.0
  .long 0
  .short 20                                                 // links
  FIELD_LINKS 0, 4
  FIELD_LINKS 0, 7
  FIELD_LINKS 0, 10
  LINK 2, 0, 13, 0                                          // the component's font -> parts
  LINK 13, PARTS_FACE, 6, TW_EDIT_TEXT_IN
  LINK 13, PARTS_SIZE, 9, TW_EDIT_TEXT_IN
  LINK 13, PARTS_STYLE, 12, TW_EDIT_TEXT_IN
  LINK 6, TW_EDIT_TEXT_OUT, 14, FONT_FACE
  LINK 9, TW_EDIT_TEXT_OUT, 14, FONT_SIZE
  LINK 12, TW_EDIT_TEXT_OUT, 14, FONT_STYLE
  LINK 14, 0, 3, 0                                          // the font built -> output 0
  MODULE_TAIL
  MODULE_END 4006

  .section .note.GNU-stack,"",@progbits
