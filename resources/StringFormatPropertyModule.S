// Built-in MODULE resource 4008, the properties panel of the string-format component: three text
// fields for the flags ("righttoleft, vertical, nowrap"), the alignment ("left", "center",
// "right") and the line alignment ("top", "center", "bottom"). A trigger on module input 1 writes
// the component's format into the fields; typing in a field builds a format of all three fields,
// which leaves through module output 0.
#include "PropertyModuleParts.inc"

// Pins of the format parts and of the format builder.
.equ PARTS_FLAGS, 0
.equ PARTS_ALIGNMENT, 1
.equ PARTS_LINE_ALIGNMENT, 2
.equ FORMAT_FLAGS, 0
.equ FORMAT_ALIGNMENT, 1
.equ FORMAT_LINE_ALIGNMENT, 2

  .section .rodata.tw_property_module_resources,"a"
  .globl tw_property_module_4008
  .hidden tw_property_module_4008
tw_property_module_4008:
  MODULE_HEAD tw_property_module_4008, tw_property_module_4008_end, 13, "formatcontrol", 15
  PROPERTIES_IN 2, 30                                       // child 0
  MODULE_IN 2, 2, TW_TRIGGER                                // child 1: module input 0, unused
  MODULE_IN 2, 6, TW_STRINGFORMAT                           // child 2: module input 1, the format
  MODULE_OUT 60, 6, TW_STRINGFORMAT                         // child 3: module output 0
  FIELD 20, 10, 0.0, 0.0, 16.0                              // children 4-6: flags
  FIELD 20, 20, 0.0, 4.0, 16.0                              // children 7-9: alignment
  FIELD 20, 30, 0.0, 8.0, 16.0                              // children 10-12: line alignment
  PLAIN 383, 10, 6                                          // child 13: format attributes
  .short 216, 50, 6                                         // child 14: the format built
  .byte 0
  .byte 0, 0                                                // not a property, no items
  .long 0, 0, 0                                             // flags, near, near
  .short 20                                                 // links
  FIELD_LINKS 0, 4
  FIELD_LINKS 0, 7
  FIELD_LINKS 0, 10
  LINK 2, 0, 13, 0                                          // the component's format -> parts
  LINK 13, PARTS_FLAGS, 6, TW_EDIT_TEXT_IN
  LINK 13, PARTS_ALIGNMENT, 9, TW_EDIT_TEXT_IN
  LINK 13, PARTS_LINE_ALIGNMENT, 12, TW_EDIT_TEXT_IN
  LINK 6, TW_EDIT_TEXT_OUT, 14, FORMAT_FLAGS
  LINK 9, TW_EDIT_TEXT_OUT, 14, FORMAT_ALIGNMENT
  LINK 12, TW_EDIT_TEXT_OUT, 14, FORMAT_LINE_ALIGNMENT
  LINK 14, 0, 3, 0                                          // the format built -> output 0
  MODULE_TAIL
  MODULE_END 4008

  .section .note.GNU-stack,"",@progbits
