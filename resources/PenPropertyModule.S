// Built-in MODULE resource 4007 ("pencontrol"), the properties panel of the pen component: text
// fields for the width, the dash style and the alpha, red, green and blue of the colour (0 to
// 255). A trigger on module input 1 takes the component's pen apart into the fields; typing in a
// field builds a pen of all the fields, which leaves through module output 0.
#include "PropertyModuleParts.inc"

// Pins of the pen parts, of the colour splitter and joiner, and of the pen builder.
.equ PARTS_COLOUR, 0
.equ PARTS_WIDTH, 1
.equ PARTS_DASH, 2
.equ PEN_COLOUR, 0
.equ PEN_WIDTH, 1
.equ PEN_DASH, 2
// Alpha, red, green and blue are pins 0 to 3 of the colour to Int splitter and of the joiner.
.equ ALPHA, 0
.equ RED, 1
.equ GREEN, 2
.equ BLUE, 3

  .section .rodata.tw_property_module_resources,"a"
  .globl tw_property_module_4007
  .hidden tw_property_module_4007
tw_property_module_4007:
  MODULE_HEAD tw_property_module_4007, tw_property_module_4007_end, 10, "pencontrol", 26
  PROPERTIES_IN 2, 40                                       // child 0
  MODULE_IN 2, 2, TW_TRIGGER                                // child 1: module input 0, unused
  MODULE_IN 2, 6, TW_PEN                                    // child 2: module input 1, the pen
  MODULE_OUT 80, 6, TW_PEN                                  // child 3: module output 0
  FIELD 20, 10, 0.0, 0.0, 16.0                              // children 4-6: width
  FIELD 20, 20, 0.0, 4.0, 16.0                              // children 7-9: dash style
  FIELD 20, 30, 0.0, 8.0, 7.0                               // children 10-12: alpha
  FIELD 20, 40, 7.0, 8.0, 7.0                               // children 13-15: red
  FIELD 20, 50, 14.0, 8.0, 7.0                              // children 16-18: green
  FIELD 20, 60, 21.0, 8.0, 7.0                              // children 19-21: blue
  PLAIN 382, 10, 6                                          // child 22: pen attributes
  PLAIN 223, 10, 30                                         // child 23: colour to alpha, red, ...
  PLAIN 64, 50, 30                                          // child 24: ... and back
  .short 214, 70, 6                                         // child 25: the pen built
  .byte 0
  .byte 0, 0                                                // not a property, no items
  .float 0.2                                                // width
  .long 0xFF000000                                          // colour
  .long 0                                                   // solid
  .short 40                                                 // links
  FIELD_LINKS 0, 4
  FIELD_LINKS 0, 7
  FIELD_LINKS 0, 10
  FIELD_LINKS 0, 13
  FIELD_LINKS 0, 16
  FIELD_LINKS 0, 19
  LINK 2, 0, 22, 0                                          // the component's pen -> parts
  LINK 22, PARTS_WIDTH, 6, TW_EDIT_TEXT_IN
  LINK 22, PARTS_DASH, 9, TW_EDIT_TEXT_IN
  LINK 22, PARTS_COLOUR, 23, 0
  LINK 23, ALPHA, 12, TW_EDIT_TEXT_IN
  LINK 23, RED, 15, TW_EDIT_TEXT_IN
  LINK 23, GREEN, 18, TW_EDIT_TEXT_IN
  LINK 23, BLUE, 21, TW_EDIT_TEXT_IN
  LINK 12, TW_EDIT_TEXT_OUT, 24, ALPHA
  LINK 15, TW_EDIT_TEXT_OUT, 24, RED
  LINK 18, TW_EDIT_TEXT_OUT, 24, GREEN
  LINK 21, TW_EDIT_TEXT_OUT, 24, BLUE
  LINK 24, 0, 25, PEN_COLOUR
  LINK 6, TW_EDIT_TEXT_OUT, 25, PEN_WIDTH
  LINK 9, TW_EDIT_TEXT_OUT, 25, PEN_DASH
  LINK 25, 0, 3, 0                                          // the pen built -> output 0
  MODULE_TAIL
  MODULE_END 4007

  .section .note.GNU-stack,"",@progbits
