// Built-in MODULE resource 4002, the properties panel of the button trigger, in the resource
// layout: 32-bit size minus 6, 16-bit file version, 16-bit type 1, then the module record body.
// The panel's whole view is the button: a press inside it fires the module's Trigger output,
// which the property machinery turns into the button trigger's property press. A "Properties" View
// wireless input feeds the panel, so the properties panel finds it as it finds the other editors'.

#include "PropertyModuleParts.inc"

  .section .rodata.tw_dialog_module_resources,"a"
tw_dialog_module_4002:
  .long tw_dialog_module_4002_end - tw_dialog_module_4002 - 6
  .short 159, 1                                             // file version, type 1 (module)
  .float 1.0, 0.0, 0.0                                      // zoom, view x, view y
  .byte 7                                                   // label
  .ascii "Trigger"
  .short 0, 0                                               // position
  .byte 6                                                   // children
  // child 0: the front panel (1191) filling a 6 x 3 box, snapped to all edges, framed, shown
  .short 1191, 2, 2
  .byte 0
  .float 0.0, 0.0                                           // position in the parent's panel
  .float 6.0, 3.0                                           // box size
  .byte 0                                                   // no anchors
  .byte 15                                                  // all edges snapped, framed
  .byte 1                                                   // shown
  // child 1: the view area (420), no state of its own
  .short 420, 12, 2
  .byte 0
  // child 2: the mouse area (65), no state of its own
  .short 65, 20, 2
  .byte 0
  // child 3: the left-button press (89), no state of its own
  .short 89, 28, 2
  .byte 0
  // child 4: module output 0 (139), data type Trigger (9), no flags, no description
  .short 139, 36, 2
  .byte 0
  .long 9
  .byte 0, 0
  PROPERTIES_IN 2, 30                                       // child 5
  .short 6                                                  // links
  LINK 0, 0, 1, 0                                           // panel view -> view area
  LINK 0, 0, 2, 0                                           // panel view -> mouse area
  LINK 1, 0, 2, 1                                           // the whole view is the area
  LINK 2, 0, 3, 0                                           // mouse -> left press
  LINK 3, 2, 4, 0                                           // press trigger -> output 0
  LINK 5, 0, 0, 0                                           // "Properties" -> panel
  .long 7, 4                                                // box size
  .byte 0                                                   // no sync id, no error mark
  .byte 254                                                 // front panel shown
  .byte 0, 0                                                // no automatic panel sets
  .byte 0                                                   // field flags
  .byte 0                                                   // no relink after load
tw_dialog_module_4002_end:

  .section .data.rel.ro.tw_dialog_module_table,"aw"
  .balign 8
  .globl tw_dialog_module_table
  .hidden tw_dialog_module_table
tw_dialog_module_table:
  .long 4002, 0
  .quad tw_dialog_module_4002, tw_dialog_module_4002_end - tw_dialog_module_4002
  .globl tw_dialog_module_table_end
  .hidden tw_dialog_module_table_end
tw_dialog_module_table_end:

  .section .note.GNU-stack,"",@progbits
