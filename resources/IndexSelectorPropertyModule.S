// Built-in MODULE resource 4004 ("indexcontrol"), the properties panel of the index selector: the
// component's label on the left and a white box showing the chosen item; a left click in the box
// opens a drop list of the items with the chosen one checked, and a choice sends its index out
// of module output 0, which the index selector takes as its new choice. Module input 0 reads the
// label, input 1 the chosen index, input 2 the chosen item's text and input 3 all the items
// joined with commas; a trigger on input 1 or 3 reads them again and repaints the panel.
#include "PropertyModuleParts.inc"

// Pins of the parts.
.equ FILL_AREA, 1
.equ FILL_COLOUR, 2
.equ FILL_RADIUS, 3
.equ TEXT_AREA, 1
.equ TEXT_COLOUR, 2
.equ TEXT_TEXT, 3
.equ AREA_AREA, 1
.equ PRESS_X, 0
.equ PRESS_Y, 1
.equ PRESS_TRIGGER, 2
.equ LIST_X, 1
.equ LIST_Y, 2
.equ LIST_ITEMS, 3
.equ LIST_SHOW, 4
.equ LIST_SELECT, 5
.equ LIST_INDEX, 1
.equ REPAINT_TRIGGER, 1

  .section .rodata.tw_property_module_resources,"a"
  .globl tw_property_module_4004
  .hidden tw_property_module_4004
tw_property_module_4004:
  MODULE_HEAD tw_property_module_4004, tw_property_module_4004_end, 12, "indexcontrol", 22
  PROPERTIES_IN 2, 40                                       // child 0
  MODULE_IN 2, 2, TW_STRING                                 // child 1: module input 0, the label
  MODULE_IN 2, 6, TW_INT                                    // child 2: module input 1, the index
  MODULE_IN 2, 10, TW_STRING                                // child 3: module input 2, its text
  MODULE_IN 2, 14, TW_STRING                                // child 4: module input 3, the items
  MODULE_OUT 80, 6, TW_INT                                  // child 5: module output 0
  PANEL 10, 20, 0.0, 0.0, 20.0, 3.0                         // child 6: the panel
  PLAIN 53, 30, 20                                          // child 7: the box
  PLAIN 96, 30, 26                                          // child 8: the chosen item
  PLAIN 96, 30, 32                                          // child 9: the label
  PLAIN 65, 30, 38                                          // child 10: the box's mouse area
  PLAIN 89, 40, 38                                          // child 11: left press
  .short 237, 50, 20                                        // child 12: the drop list, item 0
  .byte 0
  .long 0
  PLAIN 132, 50, 40                                         // child 13: repaint
  TEXT 20, 50, "6.125,0.125,13.75,2.75"                 // child 14: box area
  TEXT 20, 54, "WHITE"                                   // child 15: box colour
  NUMBER 20, 58, 0.5                                        // child 16: corner radius
  TEXT 20, 62, "6.5,0,13,3"                              // child 17: item area
  TEXT 20, 66, "(255:64:64:64)"                         // child 18: item colour
  TEXT 20, 70, "0,0,6,3"                                 // child 19: label area
  TEXT 20, 74, "WHITE"                                   // child 20: label colour
  TEXT 20, 78, "6,0,14,3"                                // child 21: the box's mouse area
  .short 28                                                 // links
  LINK 0, 0, 6, 0                                           // "Properties" -> panel
  LINK 6, 0, 7, 0                                           // the panel's view -> every part
  LINK 6, 0, 8, 0
  LINK 6, 0, 9, 0
  LINK 6, 0, 10, 0
  LINK 6, 0, 12, 0
  LINK 6, 0, 13, 0
  LINK 14, 0, 7, FILL_AREA
  LINK 15, 0, 7, FILL_COLOUR
  LINK 16, 0, 7, FILL_RADIUS
  LINK 17, 0, 8, TEXT_AREA
  LINK 18, 0, 8, TEXT_COLOUR
  LINK 3, 0, 8, TEXT_TEXT                                   // the chosen item's text
  LINK 19, 0, 9, TEXT_AREA
  LINK 20, 0, 9, TEXT_COLOUR
  LINK 1, 0, 9, TEXT_TEXT                                   // the label
  LINK 21, 0, 10, AREA_AREA
  LINK 10, 0, 11, 0                                         // mouse -> left press
  LINK 11, PRESS_X, 12, LIST_X                              // the list opens where the click was
  LINK 11, PRESS_Y, 12, LIST_Y
  LINK 11, PRESS_TRIGGER, 12, LIST_SHOW
  LINK 4, 0, 12, LIST_ITEMS                                 // the items
  LINK 2, 0, 12, LIST_SELECT                                // the chosen index, checked
  LINK 12, LIST_INDEX, 5, 0                                 // a choice -> module output 0
  LINK 2, 0, 13, REPAINT_TRIGGER                            // repaint on a new index, new items
  LINK 4, 0, 13, REPAINT_TRIGGER                            // or a choice
  LINK 12, LIST_INDEX, 13, REPAINT_TRIGGER
  LINK 1, 0, 13, REPAINT_TRIGGER                            // or a new label
  MODULE_TAIL
  MODULE_END 4004

  .section .note.GNU-stack,"",@progbits
