// Built-in MODULE resource 4009 ("bitmapcontrol"), the properties panel of the bitmap file
// component: one panel that shows the component's picture (read through module input 1 whenever
// the panel is drawn). A press on it opens the file dialog; a file chosen with OK is loaded, and
// the picture leaves through module output 0. A file that is not a picture sends nothing.
#include "PropertyModuleParts.inc"

// Pins of the parts used here.
.equ DRAW_VIEW, 0
.equ DRAW_AREA, 1
.equ DRAW_BITMAP, 2
.equ MOUSE_VIEW, 0
.equ MOUSE_AREA, 1
.equ PRESS_TRIGGER, 2
.equ DIALOG_OPEN, 0
.equ DIALOG_PATH, 0
.equ DIALOG_OK, 1
.equ FILE_PATH, 0
.equ FILE_LOAD, 1
.equ FILE_BITMAP, 0

  .section .rodata.tw_property_module_resources,"a"
  .globl tw_property_module_4009
  .hidden tw_property_module_4009
tw_property_module_4009:
  MODULE_HEAD tw_property_module_4009, tw_property_module_4009_end, 13, "bitmapcontrol", 11
  PROPERTIES_IN 2, 30                                       // child 0
  MODULE_IN 2, 2, TW_TRIGGER                                // child 1: module input 0, unused
  MODULE_IN 2, 6, TW_BITMAP                                 // child 2: module input 1, the picture
  MODULE_OUT 60, 6, TW_BITMAP                               // child 3: module output 0
  PANEL 10, 20, 0.0, 0.0, 12.0, 10.0                        // child 4: the picture panel
  PLAIN 420, 18, 20                                         // child 5: its view area
  PLAIN 106, 26, 20                                         // child 6: the picture drawn
  PLAIN 65, 26, 28                                          // child 7: mouse area
  PLAIN 89, 34, 28                                          // child 8: left-button press
  PLAIN 103, 42, 28                                         // child 9: file dialog
  .short 105, 50, 28                                        // child 10: the file loaded
  .byte 0
  .byte 0                                                   // not pooled
  .long 0                                                   // no picture
  .short 12                                                 // links
  LINK 0, 0, 4, 0                                           // "Properties" -> panel
  LINK 4, 0, 5, 0                                           // panel view -> view area
  LINK 4, 0, 6, DRAW_VIEW                                   // panel view -> picture
  LINK 5, 0, 6, DRAW_AREA                                   // the whole panel shows it
  LINK 2, 0, 6, DRAW_BITMAP                                 // the component's picture
  LINK 4, 0, 7, MOUSE_VIEW                                  // panel view -> mouse area
  LINK 5, 0, 7, MOUSE_AREA
  LINK 7, 0, 8, 0                                           // mouse -> left press
  LINK 8, PRESS_TRIGGER, 9, DIALOG_OPEN                     // press opens the file dialog
  LINK 9, DIALOG_PATH, 10, FILE_PATH                        // the chosen path
  LINK 9, DIALOG_OK, 10, FILE_LOAD                          // OK loads it
  LINK 10, FILE_BITMAP, 3, 0                                // the picture -> output 0
  MODULE_TAIL
  MODULE_END 4009

  .section .note.GNU-stack,"",@progbits
