// Built-in MODULE resources of the stream components, in the resource layout: 32-bit size minus
// 6, 16-bit file version, 16-bit type 1, then the module record body at that file version. Each
// entry is appended to the table that FindEmbeddedResource searches after the retired modules.

// LINK source child, output, target child, input: a link without points, stored positions 0.
.macro LINK source, output, target, input
  .byte 0
  .short \source
  .byte \output
  .short \target
  .byte \input
  .byte 0, 0
.endm

// 4005, the de-zipper's inside (file version 154): a glide whose length input comes from an Int
// edit box, the module's Stream input 0 into the glide, the glide into the Stream output 0, and
// an Int input 1 linked to nothing inside (the component reads it itself).
  .section .rodata.tw_stream_module_resources,"a"
tw_stream_module_4005:
  .long tw_stream_module_4005_end - tw_stream_module_4005 - 6
  .short 154, 1                                             // file version, type 1 (module)
  .float 1.0, 0.0, 0.0                                      // zoom, view x, view y
  .byte 9                                                   // label
  .ascii "De-zipper"
  .short 0, 0                                               // position
  .byte 5                                                   // children
  // child 0: the glide (533), no state of its own
  .short 533, 20, 4
  .byte 0
  // child 1: the Int edit box (29): width, not a property, no property items, the value
  .short 29, 4, 10
  .byte 0
  .float 10.0
  .byte 0, 0
  .long 1664
  // child 2: module input 0 (138), data type Stream (39), no flags, no description
  .short 138, 2, 4
  .byte 0
  .long 39
  .byte 0, 0
  // child 3: module output 0 (139), data type Stream
  .short 139, 34, 4
  .byte 0
  .long 39
  .byte 0, 0
  // child 4: module input 1 (138), data type Int (3)
  .short 138, 2, 16
  .byte 0
  .long 3
  .byte 0, 0
  .short 3                                                  // links
  LINK 1, 0, 0, 1                                           // edit box -> glide length
  LINK 2, 0, 0, 0                                           // input 0 -> glide target
  LINK 0, 0, 3, 0                                           // glide -> output 0
  .long 7, 4                                                // box size
  .byte 0                                                   // no sync id, no error mark
  .byte 0                                                   // plain box
  .byte 0, 0                                                // no automatic panel sets
  .byte 0                                                   // field flags
  .byte 0                                                   // no relink after load
tw_stream_module_4005_end:

  .section .data.rel.ro.tw_stream_module_table,"aw"
  .balign 8
  .globl tw_stream_module_table
  .hidden tw_stream_module_table
tw_stream_module_table:
  .long 4005, 0
  .quad tw_stream_module_4005, tw_stream_module_4005_end - tw_stream_module_4005
  .globl tw_stream_module_table_end
  .hidden tw_stream_module_table_end
tw_stream_module_table_end:

  .section .note.GNU-stack,"",@progbits
