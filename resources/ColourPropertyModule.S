// Built-in MODULE resource 4001 ("colourcontrol"), the properties panel of the colour component:
// a swatch panel filled with the component's colour (read through module input 1 whenever it is
// drawn) and text fields for its alpha, red, green and blue (0 to 255). A trigger on module
// input 1 splits the component's colour into the fields; typing in a field joins the four fields
// into a colour, which leaves through module output 0.
#include "PropertyModuleParts.inc"

// Pins of the swatch.
.equ FILL_VIEW, 0
.equ FILL_AREA, 1
.equ FILL_COLOUR, 2
// Alpha, red, green and blue are pins 0 to 3 of the colour to Int splitter and of the joiner.
.equ ALPHA, 0
.equ RED, 1
.equ GREEN, 2
.equ BLUE, 3

  .section .rodata.tw_property_module_resources,"a"
  .globl tw_property_module_4001
  .hidden tw_property_module_4001
tw_property_module_4001:
  MODULE_HEAD tw_property_module_4001, tw_property_module_4001_end, 13, "colourcontrol", 21
  PROPERTIES_IN 2, 30                                       // child 0
  MODULE_IN 2, 2, TW_TRIGGER                                // child 1: module input 0, unused
  MODULE_IN 2, 6, TW_COLOUR                                 // child 2: module input 1, the colour
  MODULE_OUT 80, 6, TW_COLOUR                               // child 3: module output 0
  PANEL 10, 4, 0.0, 0.0, 28.0, 5.0                          // child 4: the swatch panel
  PLAIN 420, 18, 4                                          // child 5: its view area
  PLAIN 218, 26, 4                                          // child 6: the filled swatch
  FIELD 20, 10, 0.0, 5.0, 7.0                               // children 7-9: alpha
  FIELD 20, 20, 7.0, 5.0, 7.0                               // children 10-12: red
  FIELD 20, 30, 14.0, 5.0, 7.0                              // children 13-15: green
  FIELD 20, 40, 21.0, 5.0, 7.0                              // children 16-18: blue
  PLAIN 223, 10, 30                                         // child 19: colour to alpha, red, ...
  PLAIN 64, 50, 30                                          // child 20: ... and back
  .short 31                                                 // links
  LINK 0, 0, 4, 0                                           // "Properties" -> swatch panel
  LINK 4, 0, 5, 0                                           // panel view -> view area
  LINK 4, 0, 6, FILL_VIEW                                   // panel view -> swatch
  LINK 5, 0, 6, FILL_AREA                                   // the whole panel is the swatch
  LINK 2, 0, 6, FILL_COLOUR                                 // the component's colour
  FIELD_LINKS 0, 7
  FIELD_LINKS 0, 10
  FIELD_LINKS 0, 13
  FIELD_LINKS 0, 16
  LINK 2, 0, 19, 0                                          // the component's colour -> parts
  LINK 19, ALPHA, 9, TW_EDIT_TEXT_IN
  LINK 19, RED, 12, TW_EDIT_TEXT_IN
  LINK 19, GREEN, 15, TW_EDIT_TEXT_IN
  LINK 19, BLUE, 18, TW_EDIT_TEXT_IN
  LINK 9, TW_EDIT_TEXT_OUT, 20, ALPHA
  LINK 12, TW_EDIT_TEXT_OUT, 20, RED
  LINK 15, TW_EDIT_TEXT_OUT, 20, GREEN
  LINK 18, TW_EDIT_TEXT_OUT, 20, BLUE
  LINK 20, 0, 3, 0                                          // the colour joined -> output 0
  MODULE_TAIL
  MODULE_END 4001

  .section .note.GNU-stack,"",@progbits
